// The page around the demo's WebAssembly: it fetches the data files into the
// demo's DOS directory, draws the frames the host hands over, queues the
// keys, toggles fullscreen, and drives the music worklet for the demo's
// sound engine. The host's C++ calls xmasPage and xmasMusic. Beside the
// canvas it tells a visitor what to do, and turns clicks and taps on the
// device lines and menu entries into the keys the demo reads.
'use strict';

const MODIFIER_SHIFT = 1, MODIFIER_CONTROL = 2, MODIFIER_ALT = 4, MODIFIER_META = 8;
const DATA_DIRECTORY = '/run';
const SCREEN_WIDTH = 320, SCREEN_HEIGHT = 200;
// The music, needed only after the device screen: fetched once it is up.
const WORKLET_FILE = 'libopenmpt.worklet.js';
const MENU_MUSIC = 'data/Mainmenu.gdm';
const CAROLS = ['deck', 'hark', 'jingle'];  // the menu's entries 1 to 3
const CAROL_FILES = CAROLS.map(name => `data/${name}.gdm`);
const MUSIC_FILES = [WORKLET_FILE, MENU_MUSIC, ...CAROL_FILES];
// A link to a carol (#deck, #hark, #jingle) or to the credits, by its menu entry.
const LINKS = {deck: 1, hark: 2, jingle: 3, credits: 4};
const LINK_DEVICE = '5';
const VOLUME_KEY = 'xmasdemo.volume', MUTED_KEY = 'xmasdemo.muted';

// Which of the demo's screens is up, told by the picture or music file it
// has just opened; any other file leaves the screen as it was.
const SCREEN_FILES = [
  [/^sndcard\.bsv$/, 'device'], [/^(present2|glim)\.bsv$/, 'titles'], [/^menu00([1-4])\.bsv$/, 'menu'],
  [/^(deck|hark|jingle)\.gdm$/, 'carol'], [/^(idea|music|code|art)\.bsv$/, 'credits'],
];
const HINTS = {
  ended: 'Press a key or tap to watch again',
  starting: 'Press 1–6, or click / tap a choice',
  device: 'Press 1–6, or click / tap a choice',
  menu: 'Up and Down choose, Enter starts. Or tap a carol, then tap it again to start it.',
  carol: 'Esc or “Back to the menu” ends the carol.',
};

const xmasPage = {
  canvas: document.getElementById('screen'),
  context: null,
  image: null,  // an ImageData over the host's frame
  imageAddress: 0,
  keys: [],  // key texts as the host's web_take_key returns them
  firstFrameAt: 0,
  framesShown: 0,
  exitCode: null,
  screen: 'loading',  // loading, starting, device, titles, menu, carol, credits, ended
  menuEntry: 1,
  carol: '',          // the name of the carol playing
  failed: false,
  gestured: false,    // the visitor has pressed a key, clicked or tapped
  paused: false,      // read by the host: the demo waits, its clock stands still
  pausedByVisitor: false,
  linkPending: false, // the link's keys wait for the demo to start
  layout: null,       // layout.json: the device lines' and menu entries' boxes on the screen

  // Rows [first, end) of the frame at `address` in the WebAssembly's memory
  // changed. The image over that memory is made again only when the frame
  // changes size or the memory grows, which gives it a new buffer.
  showFrame(heap, address, width, height, first, end) {
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
      this.context = null;
    }
    // Not synchronised with the page's other content, the canvas goes to
    // the display without a pass through the page's compositor.
    if (!this.context) this.context = this.canvas.getContext('2d', {alpha: false, desynchronized: true});
    const image = this.image;
    if (!image || image.data.buffer !== heap.buffer || image.width !== width || image.height !== height ||
        this.imageAddress !== address)
      this.image = new ImageData(new Uint8ClampedArray(heap.buffer, address, width * height * 4), width, height);
    this.imageAddress = address;
    this.context.putImageData(this.image, 0, 0, 0, first, width, end - first);
    if (this.framesShown++ === 0) this.firstFrameAt = performance.now();
    // A tool watching the show (the browser test) sees every frame drawn.
    if (window.xmasWatch) window.xmasWatch(this.canvas);
  },

  // While music files are still on their way, a key that would make the
  // demo read one waits for it, with the progress bar: keys then go one at
  // a time, each once the demo has read the ones before (`queued` counts
  // those it has not), so the screen a key acts on is known when it goes.
  takeKey(queued) {
    if (this.screen === 'device') xmasSite.startBackground(MUSIC_FILES);
    if (!this.keys.length) return -1;
    if (MUSIC_FILES.every(path => xmasSite.has(path))) {
      xmasPanel.waitFor([]);
      return this.keys.shift();
    }
    if (queued > 0) return -1;
    const waitingFor = this.filesNeededBy(this.keys[0]).filter(path => !xmasSite.has(path));
    xmasPanel.waitFor(waitingFor);
    if (waitingFor.length) {
      for (const path of waitingFor) xmasSite.file(path);
      return -1;
    }
    return this.keys.shift();
  },

  // The music files the demo reads after this key, on the screen up now:
  // the answer to the device screen starts the worklet and the menu's
  // music; Enter on a carol's entry loads its module. During the titles
  // Enter waits for the menu, which opens on its first entry.
  filesNeededBy(key) {
    const enter = this.keyCode('Enter', 0);
    switch (this.screen) {
      case 'loading': case 'starting': case 'device': return [WORKLET_FILE, MENU_MUSIC];
      case 'titles': return key === enter ? [CAROL_FILES[0]] : [];
      case 'menu': return key === enter && this.menuEntry <= CAROL_FILES.length ? [CAROL_FILES[this.menuEntry - 1]] : [];
      default: return [];
    }
  },

  // The demo's key for a key name, as a key press gives it.
  pushKey(name) {
    const code = this.keyCode(name, 0);
    if (code) this.keys.push(code);
  },

  noteOpened(path) {
    const name = path.slice(path.lastIndexOf('/') + 1).toLowerCase();
    for (const [pattern, screen] of SCREEN_FILES) {
      const match = pattern.exec(name);
      if (!match) continue;
      if (screen === 'menu') this.menuEntry = Number(match[1]);
      if (screen === 'carol') this.carol = match[1];
      this.setScreen(screen);
      return;
    }
  },

  setScreen(screen) {
    this.screen = screen;
    document.body.dataset.screen = screen;
    xmasPanel.show();
  },

  // Where on the 320x200 screen a click or tap fell.
  screenPoint(event) {
    const rect = this.canvas.getBoundingClientRect();
    return {x: (event.clientX - rect.left) / rect.width * SCREEN_WIDTH,
            y: (event.clientY - rect.top) / rect.height * SCREEN_HEIGHT};
  },

  // The number of the line under y: each line reaches halfway to its
  // neighbours, so the gaps between lines hit too.
  lineAt(lines, point, acrossWholeWidth) {
    for (let i = 0; i < lines.length; ++i) {
      const [x0, y0, x1, y1] = lines[i].box;
      const top = i > 0 ? (lines[i - 1].box[3] + y0) / 2 : y0 - (lines[1].box[1] - lines[0].box[3]) / 2;
      const bottom = i + 1 < lines.length ? (y1 + lines[i + 1].box[1]) / 2 : y1 + (top < y0 ? y0 - top : 0);
      if (point.y >= top && point.y <= bottom + 1 && (acrossWholeWidth || (point.x >= x0 && point.x <= x1 + 1)))
        return lines[i].number;
    }
    return 0;
  },

  // The visitor's first key, click or tap on a page opened with a link to
  // a carol: it takes the link's way through the demo, with the keys a
  // viewer would press (the device, Down to the entry, Enter), and is no key
  // to the demo itself. True when it was taken so.
  followLink() {
    if (this.gestured) return false;
    this.gestured = true;
    if (!LINKS[location.hash.slice(1)] || !['loading', 'starting', 'device'].includes(this.screen)) return false;
    if (Module.calledRun) this.pushLinkKeys();
    else this.linkPending = true;
    return true;
  },
  pushLinkKeys() {
    this.pushKey(LINK_DEVICE);
    for (let entry = 1; entry < LINKS[location.hash.slice(1)]; ++entry) this.pushKey('ArrowDown');
    this.pushKey('Enter');
  },

  // A click or tap on a device line gives its key; on a menu entry it moves
  // the highlight there with Up and Down, and on the lit entry gives Enter.
  onCanvasClick(event) {
    // The clicks of a mouse's double click toggle fullscreen, nothing else.
    if (event.pointerType === 'mouse' && event.detail > 1) return;
    if (this.screen === 'ended') {
      this.watchAgain();
      return;
    }
    xmasMusic.wake();
    if (this.followLink()) return;
    if (!Module.calledRun || !this.layout) return;
    const point = this.screenPoint(event);
    if (this.screen === 'device') {
      const line = this.lineAt(this.layout.device, point, true);
      if (line) this.pushKey(String(line));
    } else if (this.screen === 'menu') {
      const entry = this.lineAt(this.layout.menu, point, false);
      if (!entry) return;
      if (entry === this.menuEntry) this.pushKey('Enter');
      for (let i = this.menuEntry; i < entry; ++i) this.pushKey('ArrowDown');
      for (let i = this.menuEntry; i > entry; --i) this.pushKey('ArrowUp');
    }
  },

  programEnded(exitCode) {
    this.exitCode = exitCode;
    document.body.dataset.exitCode = String(exitCode);
    this.setScreen('ended');
  },

  // The pause button, or the tab hidden: the music and the demo's clock
  // stop together and go on where they stopped.
  updatePause() {
    const paused = this.pausedByVisitor || document.visibilityState === 'hidden';
    if (paused === this.paused) return;
    this.paused = paused;
    xmasMusic.pause(paused);
    xmasPanel.show();
  },

  // After the end, a key or tap starts the program afresh, in this page:
  // the demo's state as at a first start, and a new AudioContext made in
  // this gesture. The canvas keeps the last screen until the first frame.
  watchAgain() {
    this.keys = [];
    this.exitCode = null;
    delete document.body.dataset.exitCode;
    this.menuEntry = 1;
    this.carol = '';
    xmasMusic.close();
    xmasMusic.wake();
    this.setScreen('starting');
    Module.callMain([]);
  },

  // The key text of a key press, as the host maps it (0: none), and whether
  // it toggles fullscreen; both asked of the WebAssembly with the key's name.
  withKeyName(key, modifiers, call) {
    const size = Module.lengthBytesUTF8(key) + 1;
    const name = Module._malloc(size);
    Module.stringToUTF8(key, name, size);
    const result = call(name, modifiers);
    Module._free(name);
    return result;
  },
  keyCode(key, modifiers) { return this.withKeyName(key, modifiers, Module._xmas_web_key_code); },
  isFullscreenToggle(key, modifiers) {
    return this.withKeyName(key, modifiers, Module._xmas_web_is_fullscreen_toggle) !== 0;
  },

  onKeyDown(event) {
    // Browsers start audio only after a gesture: a key press is one.
    if (this.screen !== 'ended') xmasMusic.wake();
    if (!event.repeat && this.followLink()) {
      event.preventDefault();
      return;
    }
    if (!Module.calledRun) return;
    const modifiers = (event.shiftKey ? MODIFIER_SHIFT : 0) | (event.ctrlKey ? MODIFIER_CONTROL : 0) |
                      (event.altKey ? MODIFIER_ALT : 0) | (event.metaKey ? MODIFIER_META : 0);
    if (this.isFullscreenToggle(event.key, modifiers)) {
      event.preventDefault();
      if (!event.repeat) this.toggleFullscreen();
      return;
    }
    const code = this.keyCode(event.key, modifiers);
    if (code === 0) return;
    if (this.screen === 'ended') {
      event.preventDefault();
      if (!event.repeat) this.watchAgain();
      return;
    }
    // The demo's keys must not scroll the page; the function keys keep
    // their meaning to the browser.
    if (!/^F\d+$/.test(event.key)) event.preventDefault();
    this.keys.push(code);
  },

  // In full screen a phone turns to landscape where the browser allows it.
  toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    document.documentElement.requestFullscreen()
      .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
      .catch(() => {});
  },

  // The demo cannot start: the canvas stays as it is and the panel says why.
  fail(reason) {
    if (this.failed) return;
    this.failed = true;
    xmasPanel.fail(`could not load the demo: ${reason}`);
  },
};

// The music device: an AudioContext with the worklet that renders the module.
// Positions arrive from the worklet stamped with the audio frame at which
// they are rendered; the position heard is the last one whose frame the
// output has reached, after the latency the context reports.
const xmasMusic = {
  context: null,
  image: null,  // an ImageData over the host's frame
  imageAddress: 0,
  node: null,
  workletState: 0,  // 0 starting, 1 ready, -1 failed
  wanted: null,     // the settings the engine asked for
  device: null,     // the same, once sent to the worklet
  loadResult: 0,
  generation: 0,    // counts starts, so late positions of an earlier start are dropped
  marks: [],
  heard: 0,         // order * 256 + row
  MAX_MARKS: 4096,

  output: null,     // the page's volume and mute, after the worklet
  volume: 1,
  muted: false,

  wake() {
    if (!this.context) this.create();
    else if (this.context.state === 'suspended' && !xmasPage.paused) this.context.resume().catch(() => {});
  },

  pause(paused) {
    if (!this.context) return;
    if (paused) this.context.suspend().catch(() => {});
    else this.context.resume().catch(() => {});
  },

  setVolume(volume, muted) {
    this.volume = volume;
    this.muted = muted;
    if (this.output) this.output.gain.value = muted ? 0 : volume;
  },

  create() {
    if (typeof AudioWorkletNode === 'undefined') {
      // The demo then says that the device does not respond; say why here.
      console.warn(window.isSecureContext ? 'This browser has no AudioWorklet: the demo plays no sound.'
                                          : 'AudioWorklet needs a secure page (https, or a server on localhost): ' +
                                            'the demo plays no sound.');
      this.workletState = -1;
      return;
    }
    this.workletState = 0;
    this.loadResult = 0;
    try {
      // Playback latency: larger output buffers, so the audio threads wake
      // less often; the position heard takes the latency off as it is.
      this.context = new AudioContext({sampleRate: 44100, latencyHint: 'playback'});
    } catch (error) {
      this.workletState = -1;
      return;
    }
    // The worklet's library comes with the music, after the device screen;
    // its module loads it from the browser's cache.
    const context = this.context;
    xmasSite.whenFetched(WORKLET_FILE).then(() => context.audioWorklet.addModule('music-worklet.js')).then(() => {
      if (this.context !== context) return;
      this.node = new AudioWorkletNode(this.context, 'xmas-music',
                                       {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]});
      this.node.port.onmessage = event => this.receive(event.data);
      this.output = new GainNode(this.context, {gain: this.muted ? 0 : this.volume});
      this.node.connect(this.output).connect(this.context.destination);
      if (xmasPage.paused) this.context.suspend().catch(() => {});
    }).catch(() => { this.workletState = -1; });
  },

  receive(message) {
    switch (message.type) {
      case 'ready': this.workletState = 1; this.sendDevice(); break;
      case 'failed': this.workletState = -1; break;
      case 'loaded': this.loadResult = message.ok ? 1 : -1; break;
      case 'position':
        if (message.generation !== this.generation) break;
        this.marks.push(message);
        if (this.marks.length > this.MAX_MARKS) this.take(this.marks.shift());
        break;
    }
  },

  post(message, transfer) {
    if (this.node) this.node.port.postMessage(message, transfer || []);
  },

  open(settings) {
    this.wanted = settings;
    if (!this.context) this.create();
    this.sendDevice();
  },
  sendDevice() {
    if (this.workletState !== 1 || !this.wanted) return;
    this.device = this.wanted;
    this.post({type: 'device', device: this.device});
  },
  openState() { return this.workletState < 0 ? -1 : this.device ? 1 : 0; },

  close() {
    this.post({type: 'close'});
    this.device = this.wanted = null;
    if (this.context) this.context.close().catch(() => {});
    this.context = this.node = this.output = null;
    this.workletState = -1;
  },

  load(bytes) {
    this.loadResult = 0;
    this.post({type: 'load', bytes: bytes.buffer}, [bytes.buffer]);
  },
  loadState() { return this.loadResult; },

  send(command, value) {
    if (command === 'start') {
      this.generation++;
      this.marks = [];
      this.heard = 0;
      this.post({type: 'start', generation: this.generation});
    } else if (command === 'output') {
      this.post({type: 'output', on: value !== 0});
    } else {
      this.post({type: command, value});
    }
  },

  take(mark) { this.heard = mark.order * 256 + mark.row; },

  // The audio frame reaching the listener now. The context reports which of
  // its frames its output plays and when, its output latency taken into
  // account; between its reports the position runs on with the clock, never
  // past what has been rendered. Before the first report, the context's
  // time less the latencies it reports.
  heardFrame() {
    const context = this.context;
    if (!context) return 0;
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    if (stamp && stamp.contextTime > 0) {
      const time = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
      return Math.min(time, context.currentTime) * context.sampleRate;
    }
    const latency = (context.baseLatency || 0) + (context.outputLatency || 0);
    return (context.currentTime - latency) * context.sampleRate;
  },

  heardPosition() {
    const frame = this.heardFrame();
    while (this.marks.length && this.marks[0].frame <= frame) this.take(this.marks.shift());
    return this.heard;
  },
};

// The panel beside the canvas: the demo's name, what to do now, and the
// page's own buttons. The buttons never take the keyboard's focus, so every
// key still goes to the demo.
const xmasPanel = {
  message: document.getElementById('message'),
  back: document.getElementById('back'),
  copyLink: document.getElementById('copy-link'),
  pause: document.getElementById('pause'),
  mute: document.getElementById('mute'),
  volume: document.getElementById('volume'),

  bar: document.getElementById('progress'),
  waiting: [],  // the music files a key waits for

  show() {
    if (xmasPage.failed) return;
    const screen = xmasPage.screen;
    this.back.hidden = this.copyLink.hidden = screen !== 'carol';
    this.pause.hidden = ['loading', 'ended'].includes(screen);
    this.pause.textContent = xmasPage.pausedByVisitor ? 'Play' : 'Pause';
    this.pause.setAttribute('aria-pressed', String(xmasPage.pausedByVisitor));
    if (xmasPage.pausedByVisitor) {
      this.message.textContent = 'Paused: “Play” goes on where it stopped.';
      return;
    }
    if (this.waiting.length) {
      this.message.textContent = `Loading the music… ${Math.floor(100 * xmasSite.fraction(this.waiting))}%`;
      this.bar.value = xmasSite.fraction(this.waiting);
      this.bar.hidden = false;
      return;
    }
    this.bar.hidden = screen !== 'loading';
    this.message.textContent = screen === 'loading' ? `Loading the demo… ${Math.floor(100 * this.bar.value)}%`
                                                    : HINTS[screen] || '';
  },
  progress(paths) {
    this.bar.value = xmasSite.fraction(paths);
    this.show();
  },
  waitFor(paths) {
    if (paths.join() === this.waiting.join()) return;
    this.waiting = paths;
    xmasSite.onProgress = () => this.show();
    this.show();
  },
  // The volume and mute as the visitor left them last time.
  restoreSound() {
    let volume = 100, muted = false;
    try {
      volume = Number(localStorage.getItem(VOLUME_KEY) ?? 100);
      muted = localStorage.getItem(MUTED_KEY) === '1';
    } catch {
      // storage refused (a private window): the defaults then
    }
    this.volume.value = Number.isFinite(volume) ? volume : 100;
    this.setSound(muted);
  },
  setSound(muted) {
    this.mute.setAttribute('aria-pressed', String(muted));
    this.mute.textContent = muted ? 'Unmute' : 'Mute';
    xmasMusic.setVolume(this.volume.value / 100, muted);
    try {
      localStorage.setItem(VOLUME_KEY, this.volume.value);
      localStorage.setItem(MUTED_KEY, muted ? '1' : '0');
    } catch {
      // kept for this visit only
    }
  },

  // The address of the carol playing, to the clipboard; where the browser
  // will not, shown to copy by hand.
  copyCarolLink() {
    const link = `${location.origin}${location.pathname}#${xmasPage.carol}`;
    const said = this.copyLink.textContent;
    navigator.clipboard.writeText(link).then(() => {
      this.copyLink.textContent = 'Link copied';
      setTimeout(() => { this.copyLink.textContent = said; }, 2000);
    }, () => { this.message.textContent = `The link to this carol: ${link}`; });
  },
  fail(text) {
    this.message.textContent = text;
    this.message.classList.add('failure');
    this.bar.hidden = true;
  },
};

var Module = {
  // The WebAssembly from the bytes fetched with the rest, counted on the bar.
  instantiateWasm(imports, receive) {
    xmasSite.file('xmasdemo.wasm', true)
      .then(bytes => WebAssembly.instantiate(bytes, imports))
      .then(result => receive(result.instance, result.module),
            error => xmasPage.fail(error instanceof WebAssembly.CompileError
                                   ? `xmasdemo.wasm is damaged (${error.message})` : describe(error, 'xmasdemo.wasm')));
    return {};
  },
  preRun: [() => {
    // The demo opens its files to read them; the page writes them.
    const open = Module.FS.open;
    Module.FS.open = (path, flags, ...rest) => {
      const stream = open.call(Module.FS, path, flags, ...rest);
      const forReading = typeof flags === 'string' ? flags === 'r' : (flags & 3) === 0;
      if (forReading && typeof path === 'string') xmasPage.noteOpened(path);
      return stream;
    };
    Module.FS.mkdir(DATA_DIRECTORY);
    // The music modules join the DOS directory as they arrive; a file that
    // cannot be fetched is left out, and the demo reports it missing as DOS
    // would.
    const write = (name, bytes) => {
      if (bytes) Module.FS.writeFile(DATA_DIRECTORY + '/' + name, new Uint8Array(bytes));
    };
    for (const name of xmasSite.dataFiles().filter(name => MUSIC_FILES.includes('data/' + name)))
      xmasSite.whenFetched('data/' + name).then(bytes => write(name, bytes));
    Module.addRunDependency('data files');
    xmasPage.stillData.then(files => {
      for (const {name, bytes} of files) write(name, bytes);
      Module.removeRunDependency('data files');
    });
  }],
  onRuntimeInitialized() {
    xmasPage.setScreen('starting');
    if (xmasPage.linkPending) xmasPage.pushLinkKeys();
  },
  onAbort(what) {
    if (Module.calledRun) xmasPanel.fail(`the demo stopped: ${what}`);
    else xmasPage.fail(String(what));
  },
};

// The page starts: the list of the site's files, then the WebAssembly, the
// demo's script and the data files the device screen needs, on the bar.
async function start() {
  if (location.protocol === 'file:') {
    xmasPanel.fail('the page was opened as a file, and a browser runs WebAssembly and the music only from a ' +
                   'web server. Serve this folder over http, for example with “python3 -m http.server” in it, ' +
                   'and open http://localhost:8000/');
    return;
  }
  try {
    await xmasSite.list();
  } catch (error) {
    xmasPage.fail(error.message);
    return;
  }
  const still = xmasSite.dataFiles().filter(name => !MUSIC_FILES.includes('data/' + name));
  const first = ['xmasdemo.wasm', 'layout.json', ...still.map(name => 'data/' + name)];
  xmasSite.onProgress = () => xmasPanel.progress(first);
  xmasPage.stillData = Promise.all(still.map(name =>
    xmasSite.file('data/' + name).then(bytes => ({name, bytes}))));
  xmasSite.file('layout.json').then(bytes => {
    try {
      xmasPage.layout = bytes && JSON.parse(new TextDecoder().decode(bytes));
    } catch {
      xmasPage.layout = null;  // clicks then give no keys; the keyboard still works
    }
  });
  // Once the whole site is here, the offline cache takes it from the
  // browser's cache, not the network.
  Promise.all(MUSIC_FILES.map(path => xmasSite.whenFetched(path))).then(() => {
    if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
  });
  const script = document.createElement('script');
  script.src = 'xmasdemo.js';
  script.onerror = () => xmasPage.fail('xmasdemo.js could not be fetched');
  document.body.appendChild(script);
}

window.addEventListener('keydown', event => xmasPage.onKeyDown(event));
xmasPage.canvas.addEventListener('click', event => xmasPage.onCanvasClick(event));
xmasPage.canvas.addEventListener('dblclick', () => xmasPage.toggleFullscreen());
for (const button of document.querySelectorAll('#panel button'))
  button.addEventListener('pointerdown', event => event.preventDefault());
xmasPanel.back.addEventListener('click', () => xmasPage.pushKey('Escape'));
xmasPanel.copyLink.addEventListener('click', () => xmasPanel.copyCarolLink());
xmasPanel.pause.addEventListener('click', () => {
  xmasPage.pausedByVisitor = !xmasPage.pausedByVisitor;
  xmasPage.updatePause();
  xmasPanel.show();
});
xmasPanel.mute.addEventListener('click', () => xmasPanel.setSound(!xmasMusic.muted));
document.getElementById('fullscreen').addEventListener('click', () => xmasPage.toggleFullscreen());
xmasPanel.volume.addEventListener('input', () => xmasPanel.setSound(xmasMusic.muted));
// The slider lets go of the focus once moved, so the arrow keys stay the demo's.
xmasPanel.volume.addEventListener('change', () => xmasPanel.volume.blur());
document.addEventListener('visibilitychange', () => xmasPage.updatePause());
xmasPanel.restoreSound();
start();
