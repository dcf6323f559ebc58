// SPDX-License-Identifier: MIT
// The web build's music in a real Chromium, piece by piece: the page's music
// object handed positions of two starts, the worklet rendering a steady tone
// offline through a volume change and through a rewind with the channels'
// pans, and the show's fade after Esc as the page hands it to the worklet and
// as the worklet's output carries it.
//
//   node music_test.mjs --site DIR --node-modules DIR [--chromium PROGRAM]
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

import {launch, loadPuppeteer} from './browser.mjs';
import {serve} from '../serve.mjs';

function parseArguments(argv) {
  const options = {chromium: 'chromium'};
  const names = {'--site': 'site', '--node-modules': 'nodeModules', '--chromium': 'chromium'};
  for (let i = 0; i < argv.length; i += 2) {
    if (!names[argv[i]] || i + 1 >= argv.length) throw new Error(`bad argument ${argv[i]}`);
    options[names[argv[i]]] = argv[i + 1];
  }
  for (const needed of ['site', 'nodeModules'])
    if (!options[needed]) throw new Error(`--${needed} is required`);
  return options;
}

const options = parseArguments(process.argv.slice(2));
let browser, server, origin;

before(async () => {
  browser = await launch(loadPuppeteer(options.nodeModules), options.chromium);
  server = await serve(path.resolve(options.site));
  origin = `http://127.0.0.1:${server.address().port}`;
});

after(async () => {
  await browser.close();
  server.close();
});

// A page of the site's origin with the given body and nothing else, so the
// site's scripts and worklet load from their own place but the demo does not
// start unless the body asks for it.
async function pageWith(body) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  await page.setRequestInterception(true);
  page.on('request', request => {
    if (request.url() === `${origin}/music-test.html`)
      request.respond({contentType: 'text/html', body: `<!doctype html><body>${body}</body>`});
    else
      request.continue();
  });
  await page.goto(`${origin}/music-test.html`);
  return {page, errors};
}

// A four-channel module of one note on a looped sample of one constant
// value: once the note has begun, the output is a flat level, so any change
// from one sample to the next is the worklet's gain moving.
function steadyModule() {
  const sampleWords = 32;
  const bytes = new Uint8Array(1084 + 1024 + 2 * sampleWords);
  const sample = 20;  // after the 20-byte title
  bytes.set([0, sampleWords], sample + 22);          // length in words, big-endian
  bytes[sample + 25] = 64;                            // full volume
  bytes.set([0, 0, 0, sampleWords], sample + 26);     // loop start and length in words
  bytes[950] = 1;                                     // one order ...
  bytes[951] = 127;
  bytes.set([...'M.K.'].map(c => c.charCodeAt(0)), 1080);  // ... order 0 plays pattern 0
  bytes.set([0x01, 0xac, 0x10, 0x00], 1084);          // row 0, channel 1: sample 1 at period 428
  bytes.fill(64, 1084 + 1024);                        // the sample: +64 of 127
  return bytes;
}

// A GDM of one pattern whose first row starts a note on `channel`, of a
// looped sample of one constant value, with the pan map `pans` (the entries
// after it unused): once the note has begun, each side of the output is a
// flat level that the channel's pan sets.
function steadyGdm(pans, channel) {
  const orders = 157, sampleHeader = orders + 1, pattern = sampleHeader + 62;
  const rows = [0x20 | channel, 0x41, 1, 0, ...new Array(63).fill(0)];  // C-4 of sample 1, then 63 empty rows
  const sampleData = pattern + 2 + rows.length, sampleFrames = 64;
  const bytes = new Uint8Array(sampleData + sampleFrames);
  const view = new DataView(bytes.buffer);
  const ascii = (text, at) => bytes.set([...text].map(c => c.charCodeAt(0)), at);
  ascii('GDM\xfe', 0);
  bytes.set([0x0d, 0x0a, 0x1a], 0x44);
  ascii('GMFS', 0x47);
  bytes[0x4b] = 1;                                     // version 1.0
  bytes.fill(255, 0x51, 0x71);
  bytes.set(pans, 0x51);
  bytes.set([64, 6, 125], 0x71);                       // master volume, speed, tempo
  view.setUint16(0x74, 3, true);                       // played by the rules of its original format
  view.setUint32(0x76, orders, true);                  // one order, of pattern 0
  view.setUint32(0x7b, pattern, true);
  view.setUint32(0x80, sampleHeader, true);
  view.setUint32(0x84, sampleData, true);
  view.setUint32(sampleHeader + 45, sampleFrames, true);  // length, looped throughout
  view.setUint32(sampleHeader + 53, sampleFrames, true);
  bytes[sampleHeader + 57] = 0x01 | 0x04;              // looped, with a default volume
  view.setUint16(sampleHeader + 58, 8363, true);
  bytes.set([64, 255], sampleHeader + 60);             // full volume, no pan of its own
  view.setUint16(pattern, 2 + rows.length, true);
  bytes.set(rows, pattern + 2);
  bytes.fill(0x80 + 64, sampleData);                   // unsigned: +64 of 127
  return bytes;
}

// Renders `module` through the worklet in an offline context of the page:
// the device set, the module loaded and started, its output on at full
// volume, and then each of `then` ({at: seconds, message}) posted while the
// rendering is held there. Gives the output's two sides, or what failed.
async function renderInWorklet(page, module, {rate, seconds, device, then = []}) {
  return page.evaluate(async (module, rate, seconds, device, then) => {
    const context = new OfflineAudioContext({numberOfChannels: 2, length: Math.round(seconds * rate), sampleRate: rate});
    await context.audioWorklet.addModule('music-worklet.js');
    const node = new AudioWorkletNode(context, 'xmas-music',
                                      {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]});
    node.connect(context.destination);
    const waiting = {};
    const answer = type => new Promise(resolve => { waiting[type] = resolve; });
    node.port.onmessage = event => waiting[event.data.type] && waiting[event.data.type](event.data);
    const post = message => node.port.postMessage(message);
    await answer('ready');
    post({type: 'device', device});
    const loaded = answer('loaded');
    post({type: 'load', bytes: Uint8Array.from(module).buffer});
    if (!(await loaded).ok) return {failed: 'the worklet refused the module'};
    post({type: 'start', generation: 1});
    post({type: 'output', on: true});
    post({type: 'volume', value: 1});
    // The worklet takes its messages while the context is held: after the
    // first render quantum for those above, and at each of `then`.
    const holdAt = (at, message) => context.suspend(at).then(() => {
      if (message) post(message);
      setTimeout(() => context.resume(), 100);
    });
    holdAt(128 / rate);
    for (const {at, message} of then) holdAt(at, message);
    const buffer = await context.startRendering();
    return {left: Array.from(buffer.getChannelData(0)), right: Array.from(buffer.getChannelData(1))};
  }, Array.from(module), rate, seconds, device, then);
}

// The site's own page, waiting at the device screen: no key has been pressed,
// so its music object has not started anything yet.
async function pageAtDeviceScreen() {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => document.body.dataset.screen === 'device');
  return {page, errors};
}

test("the page's music object reads only the new module's positions after a start", async () => {
  const {page, errors} = await pageAtDeviceScreen();
  // The audio clock is the test's: heardFrame() is the frame set here. The
  // menu music's positions are queued ahead of what is heard when a carol
  // starts, and one more of them arrives late, after the start.
  const heard = await page.evaluate(() => {
    let frame = 0;
    xmasMusic.context = {sampleRate: 44100, baseLatency: 0, outputLatency: 0,
                         get currentTime() { return frame / 44100; }};
    xmasMusic.node = {port: {postMessage() {}}};
    const position = (order, row, at) => xmasMusic.receive({type: 'position', generation: xmasMusic.generation,
                                                            frame: at, order, row});
    const at = f => { frame = f; return xmasMusic.heardPosition(); };
    xmasMusic.send('start');
    for (let row = 0; row < 8; ++row) position(3, 40 + row, 40000 + 1000 * row);
    const menu = at(42500);
    const late = xmasMusic.generation;
    xmasMusic.send('start');
    xmasMusic.receive({type: 'position', generation: late, frame: 49000, order: 4, row: 0});
    position(0, 0, 50000);
    position(0, 1, 52000);
    return {menu, afterStart: [at(43500), at(47500), at(49500)], carol: [at(50500), at(52500)]};
  });
  assert.equal(heard.menu, 3 * 256 + 42, 'the menu music is heard at its own position');
  assert.deepEqual(heard.afterStart, [0, 0, 0], 'after a start, nothing of the module before it is heard');
  assert.deepEqual(heard.carol, [0, 1], "the new module's positions are heard as they come");
  assert.deepEqual(errors, []);
  await page.close();
});

test("the worklet's volume changes ramp without a step", async t => {
  const {page, errors} = await pageWith('');
  const rate = 44100;
  const changeAt = 0.3;
  const result = await renderInWorklet(page, steadyModule(), {
    rate, seconds: 0.6, device: {rate, channels: 2, bits: 16, taps: 1, separation: 0, silent: false},
    then: [{at: changeAt, message: {type: 'volume', value: 0.25}}]});
  assert.ok(!result.failed, result.failed);
  const left = result.left;
  const steadyFrom = Math.round(0.2 * rate), before = left[steadyFrom], last = left[left.length - 1];
  assert.ok(before > 0.05, `the tone's level before the change is ${before}`);
  // The change lands in the first render quantum after the hold.
  const change = left.findIndex((v, i) => i > steadyFrom && Math.abs(v - before) > 1e-6);
  assert.ok(change > Math.round((changeAt - 0.01) * rate),
            `the tone is not steady before the change (${left[change]} at sample ${change})`);
  assert.ok(Math.abs(last - before / 4) < 1e-4, `the level after the change is ${last}, not a quarter of ${before}`);
  // Spread over a hundredth of a second: no sample moves by more than its
  // share of the change (and a little for rounding in 32-bit floats).
  const allowed = (before - last) / (rate / 100) * 1.01;
  let largest = 0, at = 0;
  for (let i = change; i < left.length; ++i) {
    const step = Math.abs(left[i] - left[i - 1]);
    if (step > largest) [largest, at] = [step, i];
  }
  t.diagnostic(`level ${before.toFixed(4)} to ${last.toFixed(4)}: largest step ${largest.toExponential(2)}, ` +
               `the ramp allows ${allowed.toExponential(2)}`);
  assert.ok(largest <= allowed, `a step of ${largest} at sample ${at}, where the ramp allows ${allowed}`);
  assert.deepEqual(errors, []);
  await page.close();
});

// The library places pan 8 a little right of the middle; the worklet sets
// the channels a GDM pans to 8 to the exact middle, after the load and again
// after a rewind, which puts the file's pans back. Each case plays its note
// on one channel of the map; a second start rewinds the module at 0.3 s.
test('channels panned to 8 are heard in the middle, after the load and after a rewind', async t => {
  const {page, errors} = await pageWith('');
  const rate = 44100, rewindAt = 0.3;
  const cases = [
    {name: 'the only channel, at 8', pans: [8], channel: 0, centred: true},
    {name: 'the second channel, at 8, after one at 12', pans: [12, 8], channel: 1, centred: true},
    {name: 'a channel at 12 beside one at 8', pans: [12, 8], channel: 0, centred: false},
  ];
  // Right against left in dB, over a span of the output that starts well
  // after the note does.
  const balance = (sides, from, to) => {
    const energy = side => side.slice(Math.round(from * rate), Math.round(to * rate)).reduce((sum, v) => sum + v * v, 0);
    return 10 * Math.log10(energy(sides.right) / energy(sides.left));
  };
  for (const c of cases) {
    const sides = await renderInWorklet(page, steadyGdm(c.pans, c.channel), {
      rate, seconds: 0.6, device: {rate, channels: 2, bits: 16, taps: 1, separation: 100, silent: false},
      then: [{at: rewindAt, message: {type: 'start', generation: 2}}]});
    assert.ok(!sides.failed, `${c.name}: ${sides.failed}`);
    const loaded = balance(sides, 0.05, rewindAt), rewound = balance(sides, rewindAt + 0.05, 0.6);
    t.diagnostic(`${c.name}: right against left ${loaded.toFixed(3)} dB after the load, ` +
                 `${rewound.toFixed(3)} dB after the rewind`);
    if (c.centred) {
      assert.ok(Math.abs(loaded) <= 0.05, `${c.name}: ${loaded.toFixed(3)} dB right after the load`);
      assert.ok(Math.abs(rewound) <= 0.05, `${c.name}: ${rewound.toFixed(3)} dB right after the rewind`);
    } else {
      // 12 is well to the right, about 11 dB at full separation.
      assert.ok(loaded > 6, `${c.name}: only ${loaded.toFixed(3)} dB right after the load`);
      assert.ok(Math.abs(rewound - loaded) <= 0.05,
                `${c.name}: ${rewound.toFixed(3)} dB right after the rewind, ${loaded.toFixed(3)} dB before`);
    }
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('the music fades over the 0.9 s after Esc, as the page sends it and as the worklet plays it', async t => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  await page.goto(`${origin}/`);
  const until = async (what, test, seconds) => {
    const end = Date.now() + seconds * 1000;
    while (!(await page.evaluate(test))) {
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
      await new Promise(resolve => setTimeout(resolve, 50));
    }
  };
  await until('the program to start', () => typeof Module !== 'undefined' && Module.calledRun, 30);
  // The device is taken at once when its screen comes up; Enter waits for
  // the menu and plays its first carol.
  await page.keyboard.press('5');
  await page.keyboard.press('Enter');
  const inTheCarol = () => Number(Module.UTF8ToString(Module._xmas_web_show_status()).split(' ')[2]) >= 0;
  await until('the carol', inTheCarol, 60);
  await new Promise(resolve => setTimeout(resolve, 1500));
  // From here: each volume the page hands the worklet, and the level of the
  // worklet's output every 10 ms, by the page's clock.
  await page.evaluate(() => {
    const watch = window.fadeWatch = {volumes: [], levels: [], escapeAt: 0};
    const port = xmasMusic.node.port;
    const post = port.postMessage.bind(port);
    port.postMessage = (message, transfer) => {
      if (message.type === 'volume') watch.volumes.push({value: message.value, at: performance.now()});
      post(message, transfer);
    };
    const analyser = xmasMusic.context.createAnalyser();
    analyser.fftSize = 512;
    xmasMusic.node.connect(analyser);
    const samples = new Float32Array(analyser.fftSize);
    setInterval(() => {
      analyser.getFloatTimeDomainData(samples);
      watch.levels.push({at: performance.now(), rms: Math.sqrt(samples.reduce((sum, v) => sum + v * v, 0) / samples.length)});
    }, 10);
    window.addEventListener('keydown', event => { if (event.key === 'Escape') watch.escapeAt = performance.now(); },
                            {capture: true});
  });
  await new Promise(resolve => setTimeout(resolve, 600));
  await page.keyboard.press('Escape');
  await new Promise(resolve => setTimeout(resolve, 1600));
  const watch = await page.evaluate(() => window.fadeWatch);
  await page.close();
  assert.ok(watch.escapeAt > 0, 'Esc was not seen');

  // Up to the silence: the menu's music then starts again at full volume.
  const afterEscape = watch.volumes.filter(v => v.at >= watch.escapeAt).map(v => v.value);
  const volumes = afterEscape.slice(0, afterEscape.indexOf(0) + 1);
  assert.ok(volumes.length >= 60, `${volumes.length} volume changes after Esc`);
  assert.ok(volumes.every((v, i) => i === 0 || v <= volumes[i - 1]), `the volume rises on the way down: ${volumes}`);
  const between = volumes.filter(v => v > 0 && v < 1);
  assert.ok(new Set(between).size >= 60, `the fade passes through ${new Set(between).size} levels: ${volumes}`);
  assert.equal(volumes[volumes.length - 1], 0);
  const fadeSeconds = (watch.volumes.filter(v => v.at >= watch.escapeAt && v.value === 0)[0].at - watch.escapeAt) / 1000;
  assert.ok(fadeSeconds > 0.75 && fadeSeconds < 1.5, `the fade took ${fadeSeconds.toFixed(2)} s`);

  const median = list => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)] || 0;
  const level = (from, to) => median(watch.levels.filter(l => l.at >= watch.escapeAt + from * 1000 &&
                                                            l.at < watch.escapeAt + to * 1000).map(l => l.rms));
  // The carol's own loudness comes and goes, so these are loose: the gain is
  // about 0.6 midway through the fade and below 0.15 near its end.
  const playing = level(-0.5, 0), midway = level(0.3 * fadeSeconds, 0.6 * fadeSeconds);
  const late = level(0.87 * fadeSeconds, 0.98 * fadeSeconds);
  t.diagnostic(`${volumes.length} volumes to 0 in ${fadeSeconds.toFixed(2)} s; output level ${playing.toFixed(4)} ` +
               `before Esc, ${midway.toFixed(4)} midway, ${late.toFixed(4)} near the end`);
  assert.ok(playing > 0.005, `the carol's level before Esc is ${playing}`);
  assert.ok(midway > 0.1 * playing, `the level midway through the fade is ${midway}, against ${playing} before Esc`);
  assert.ok(late < 0.4 * playing, `the level near the end of the fade is ${late}, against ${playing} before Esc`);
  assert.deepEqual(errors, []);
});
