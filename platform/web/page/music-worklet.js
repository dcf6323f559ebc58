// SPDX-License-Identifier: MIT
// The demo's music on the audio thread: an AudioWorkletProcessor around
// libopenmpt compiled to WebAssembly. It plays what the demo's sound engine
// tells it by messages (device, load, start, stop, output, volume, free,
// close) and posts the module's order and row whenever they change, stamped
// with the audio frame at which that position is rendered, so the page can
// tell what is being heard.
import libopenmptFactory from './libopenmpt.worklet.js';

const RENDER_STEREOSEPARATION_PERCENT = 2;
const RENDER_INTERPOLATIONFILTER_LENGTH = 3;
const MAX_FRAMES = 128;  // the render quantum
const RAMPS_PER_SECOND = 100;  // a volume change takes 10 ms, as in the native engine

// A GDM's pan map holds one byte for each channel, from 0 (left) to 15
// (right), up to the first unused entry. The library places a pan byte p at
// (p * 16 + 8) / 256, so the middle value 8, which our scores take as the
// centre, sits 8/256 to the right, 1.1 dB louder there. As in the native
// engine, the channels a file pans to 8 are set to the exact middle in the
// player's state instead, after the load and after every rewind (which puts
// the file's pans back); every other pan is left as the library reads it.
const GDM_SIGNATURE = [0x47, 0x44, 0x4d, 0xfe];
const PAN_MAP = 0x51, PAN_MAP_ENTRIES = 32, PAN_MIDDLE = 8, PAN_UNUSED = 255;
// The library's interface that pans a channel: a struct of six function
// pointers (4 bytes each in wasm32), set_channel_panning the third.
const INTERACTIVE2 = 'interactive2';
const INTERACTIVE2_SIZE = 6 * 4, SET_CHANNEL_PANNING_AT = 2 * 4;

function middleChannels(bytes) {
  if (GDM_SIGNATURE.some((b, i) => bytes[i] !== b)) return [];
  const channels = [];
  for (let ch = 0; ch < PAN_MAP_ENTRIES && PAN_MAP + ch < bytes.length && bytes[PAN_MAP + ch] !== PAN_UNUSED; ++ch)
    if (bytes[PAN_MAP + ch] === PAN_MIDDLE) channels.push(ch);
  return channels;
}

// The library's function pointers are indices into its WebAssembly table,
// which the glue keeps to itself. The glue makes its one instance at once,
// inside the factory call, so that one construction is watched for the
// table among the instance's exports, and the constructor put back.
function loadLibrary() {
  const Instance = WebAssembly.Instance;
  let table = null;
  function Watched(module, imports) {
    const instance = new Instance(module, imports);
    table = Object.values(instance.exports).find(e => e instanceof WebAssembly.Table) ?? null;
    return instance;
  }
  Watched.prototype = Instance.prototype;
  WebAssembly.Instance = Watched;
  try {
    return libopenmptFactory().then(library => ({library, table}));
  } finally {
    WebAssembly.Instance = Instance;
  }
}

// Without the table the music plays on, its middle channels 1.1 dB right.
const OFF_CENTRE = ', so channels panned to 8 play a little right of the middle';
let lib = null;
let functionTable = null;
const libReady = loadLibrary().then(({library, table}) => {
  lib = library;
  functionTable = table;
  if (!table) console.warn("xmas-music: libopenmpt's function table is out of reach" + OFF_CENTRE);
});

// Rounds half away from zero, as the native engine's conversion does.
function roundAway(v) { return v < 0 ? -Math.round(-v) : Math.round(v); }

class MusicProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.device = null;
    this.ext = 0;     // the library's module with its interfaces ...
    this.module = 0;  // ... and the module itself, which the ext owns
    this.middle = [];
    this.setPanning = null;
    this.played = false;
    this.outputOn = false;
    this.musicOn = false;
    this.gain = 1;
    this.targetGain = 1;
    this.gainStep = 0;
    this.rampLeft = 0;
    this.generation = 0;
    this.order = -1;
    this.row = -1;
    this.ratio = 1;   // module frames per output frame
    this.phase = 1;   // how far the held module frame has been played; 1: take the next
    this.heldLeft = 0;
    this.heldRight = 0;
    this.port.onmessage = event => this.receive(event.data);
    libReady.then(() => {
      this.left = lib._malloc(4 * MAX_FRAMES);
      this.right = lib._malloc(4 * MAX_FRAMES);
      this.interactive = lib._malloc(INTERACTIVE2_SIZE);
      this.interactiveId = lib._malloc(INTERACTIVE2.length + 1);
      lib.HEAPU8.set([...INTERACTIVE2].map(c => c.charCodeAt(0)).concat(0), this.interactiveId);
      this.port.postMessage({type: 'ready'});
    }, error => this.port.postMessage({type: 'failed', reason: String(error)}));
  }

  receive(message) {
    switch (message.type) {
      case 'device':
        this.device = message.device;
        // The module renders at the device's rate; a slower device's frames
        // are held for as long as they last at the page's rate.
        this.ratio = Math.min(1, this.device.rate / sampleRate);
        this.sourceRate = Math.round(sampleRate * this.ratio);
        break;
      case 'load': this.load(new Uint8Array(message.bytes)); break;
      case 'start': this.start(message.generation); break;
      case 'stop': this.musicOn = false; break;
      case 'output': this.outputOn = message.on; break;
      case 'volume': this.setVolume(message.value); break;
      case 'free': this.free(); break;
      case 'close': this.free(); this.device = null; break;
    }
  }

  load(bytes) {
    this.free();
    const file = lib._malloc(bytes.length);
    if (file) {
      lib.HEAPU8.set(bytes, file);
      this.ext = lib._openmpt_module_ext_create_from_memory(file, bytes.length, 0, 0, 0, 0, 0, 0, 0);
      lib._free(file);
    }
    if (this.ext) {
      this.module = lib._openmpt_module_ext_get_module(this.ext);
      lib._openmpt_module_set_repeat_count(this.module, -1);  // the music loops
      this.middle = middleChannels(bytes);
      this.setPanning = this.panningFunction();
      this.centreMiddle();
    }
    this.played = false;
    this.port.postMessage({type: 'loaded', ok: this.module !== 0});
  }

  // The ext's set_channel_panning as a JavaScript function, or null (and a
  // line in the console) when the table or the interface is out of reach.
  panningFunction() {
    if (!functionTable || this.middle.length === 0) return null;
    if (!lib._openmpt_module_ext_get_interface(this.ext, this.interactiveId, this.interactive, INTERACTIVE2_SIZE)) {
      console.warn(`xmas-music: libopenmpt has no "${INTERACTIVE2}" interface` + OFF_CENTRE);
      return null;
    }
    return functionTable.get(lib.HEAPU32[(this.interactive + SET_CHANNEL_PANNING_AT) >> 2]);
  }

  centreMiddle() {
    if (this.setPanning) for (const ch of this.middle) this.setPanning(this.ext, ch, 0.0);
  }

  free() {
    if (this.ext) lib._openmpt_module_ext_destroy(this.ext);
    this.ext = this.module = 0;
    this.middle = [];
    this.setPanning = null;
    this.musicOn = false;
  }

  start(generation) {
    if (!this.module || !this.device) return;
    if (this.played) {
      lib._openmpt_module_set_position_seconds(this.module, 0);
      this.centreMiddle();
    }
    lib._openmpt_module_set_render_param(this.module, RENDER_INTERPOLATIONFILTER_LENGTH, this.device.taps);
    lib._openmpt_module_set_render_param(this.module, RENDER_STEREOSEPARATION_PERCENT, this.device.separation);
    this.generation = generation;
    this.order = this.row = -1;
    this.musicOn = true;
  }

  setVolume(value) {
    this.targetGain = value;
    this.rampLeft = Math.max(1, Math.floor(sampleRate / RAMPS_PER_SECOND));
    this.gainStep = (this.targetGain - this.gain) / this.rampLeft;
  }

  nextGain() {
    if (this.rampLeft > 0) this.gain = --this.rampLeft === 0 ? this.targetGain : this.gain + this.gainStep;
    return this.gain;
  }

  // How many module frames this quantum's output frames move on to: each
  // output frame moves `ratio` of a module frame on and takes a new one
  // whenever it reaches the next.
  framesToRead(frames) {
    let phase = this.phase, count = 0;
    for (let i = 0; i < frames; ++i, phase += this.ratio)
      if (phase >= 1) { phase -= 1; ++count; }
    return count;
  }

  readSource(count) {
    const stereo = this.device.channels === 2;
    const got = count === 0 ? 0 : stereo
        ? lib._openmpt_module_read_float_stereo(this.module, this.sourceRate, count, this.left, this.right)
        : lib._openmpt_module_read_float_mono(this.module, this.sourceRate, count, this.left);
    const left = lib.HEAPF32.subarray(this.left >> 2, (this.left >> 2) + count);
    const right = stereo ? lib.HEAPF32.subarray(this.right >> 2, (this.right >> 2) + count) : left;
    left.fill(0, got);
    right.fill(0, got);
    return [left, right];
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const frames = out[0].length;
    if (!this.device || !this.module || !this.outputOn || !this.musicOn) return true;
    const [left, right] = this.readSource(this.framesToRead(frames));
    const eightBit = this.device.bits === 8;
    const heard = !this.device.silent;
    for (let i = 0, s = -1; i < frames; ++i, this.phase += this.ratio) {
      if (this.phase >= 1) {
        this.phase -= 1;
        ++s;
        this.heldLeft = left[s];
        this.heldRight = right[s];
      }
      const gain = this.nextGain();
      let l = this.heldLeft * gain, r = this.heldRight * gain;
      if (eightBit) {
        l = Math.max(-127, Math.min(127, roundAway(l * 127))) / 128;
        r = Math.max(-127, Math.min(127, roundAway(r * 127))) / 128;
      }
      if (heard) {
        out[0][i] = Math.max(-1, Math.min(1, l));
        if (out.length > 1) out[1][i] = Math.max(-1, Math.min(1, r));
      }
    }
    this.played = true;
    this.postPosition(currentFrame + frames);
    return true;
  }

  postPosition(frame) {
    const order = lib._openmpt_module_get_current_order(this.module);
    const row = lib._openmpt_module_get_current_row(this.module);
    if (order === this.order && row === this.row) return;
    this.order = order;
    this.row = row;
    this.port.postMessage({type: 'position', generation: this.generation, frame, order, row});
  }
}

registerProcessor('xmas-music', MusicProcessor);
