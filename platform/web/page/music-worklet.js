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

let lib = null;
const libReady = libopenmptFactory().then(instance => { lib = instance; });

// Rounds half away from zero, as the native engine's conversion does.
function roundAway(v) { return v < 0 ? -Math.round(-v) : Math.round(v); }

class MusicProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.device = null;
    this.module = 0;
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
      this.module = lib._openmpt_module_create_from_memory(file, bytes.length, 0, 0, 0);
      lib._free(file);
    }
    if (this.module) lib._openmpt_module_set_repeat_count(this.module, -1);  // the music loops
    this.played = false;
    this.port.postMessage({type: 'loaded', ok: this.module !== 0});
  }

  free() {
    if (this.module) lib._openmpt_module_destroy(this.module);
    this.module = 0;
    this.musicOn = false;
  }

  start(generation) {
    if (!this.module || !this.device) return;
    if (this.played) lib._openmpt_module_set_position_seconds(this.module, 0);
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
