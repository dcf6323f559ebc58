// SPDX-License-Identifier: MIT
// The web build in a real Chromium, driven through the DevTools protocol
// with real key events, against the headless host's frames of the same
// screens: device "5", the menu, the first carol until its words have
// changed a few times, a stall of the page, Esc, the exit entry and the
// credits to the greeting; then a run with a data file missing, where
// fullscreen is toggled. Every static screen must match the
// headless capture pixel for pixel, the words shown must be the lyric at the
// position the music reports, and the console must stay clean.
//
// The visitor's checks (visitor_checks.mjs) and the loading's on a slow
// network (loading_checks.mjs) follow.
//
//   node web_test.mjs --site DIR --run-dir DIR --recorder PROGRAM --node-modules DIR
//                     [--chromium PROGRAM] [--only show|visitor|loading|broken]
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {serve} from '../serve.mjs';
import {launch, loadPuppeteer} from './browser.mjs';
import {checkBrokenSites, checkTheLoading} from './loading_checks.mjs';
import {checkTheVisitorsPage} from './visitor_checks.mjs';

const FRAME_MS = 1000 / 70.086;

// ---- options ----------------------------------------------------------

function parseArguments(argv) {
  const options = {chromium: 'chromium', only: ''};
  const names = {'--site': 'site', '--run-dir': 'runDir', '--recorder': 'recorder',
                 '--node-modules': 'nodeModules', '--chromium': 'chromium', '--only': 'only'};
  for (let i = 0; i < argv.length; i += 2) {
    if (!names[argv[i]] || i + 1 >= argv.length) throw new Error(`bad argument ${argv[i]}`);
    options[names[argv[i]]] = argv[i + 1];
  }
  for (const needed of ['site', 'runDir', 'recorder', 'nodeModules'])
    if (!options[needed]) throw new Error(`--${needed} is required`);
  return options;
}

// ---- the headless host's frames --------------------------------------

const SHOW_KEYS = '4.5 5\n20.5 Enter\n28 Esc\n40 Down\n40.3 Down\n40.6 Down\n44.5 Enter\n';
// The screens that stand still for at least this long, in the order shown.
const STATIC_FRAMES = 100;
const STATIC_NAMES = ['device choice', 'first title', 'second title', 'menu', 'exit entry',
                      'first credit', 'second credit', 'third credit', 'fourth credit'];

function record(work, name, keys, dataDir, extra) {
  const keyFile = path.join(work, `${name}.keys`);
  fs.writeFileSync(keyFile, keys);
  const out = path.join(work, name);
  const result = spawnSync(options.recorder, ['--keys', keyFile, '--out', out, '--data', dataDir, ...extra],
                           {encoding: 'utf8'});
  const trace = fs.readFileSync(path.join(out, 'trace.txt'), 'utf8').trim().split('\n')
    .map(line => line.split(' ')).map(([seconds, mode, order, row, effect, hash]) => ({seconds, mode, hash}));
  return {out, trace, status: result.status, stderr: result.stderr};
}

// Frame numbers (from 1, as the trace counts) of the opening screen and of
// each screen that stands still, the first time it does.
function staticScreens(trace) {
  const frames = [{name: 'opening text', frame: 1}];
  const seen = new Set();
  for (let start = 0, end = 0; start < trace.length; start = end) {
    while (end < trace.length && trace[end].hash === trace[start].hash) ++end;
    if (end - start >= STATIC_FRAMES && !seen.has(trace[start].hash)) {
      seen.add(trace[start].hash);
      frames.push({name: STATIC_NAMES[frames.length - 1], frame: start + 1 + Math.floor((end - start) / 2)});
    }
  }
  if (frames.length !== STATIC_NAMES.length + 1)
    throw new Error(`the headless show has ${frames.length - 1} static screens, expected ${STATIC_NAMES.length}`);
  return frames;
}

// The PNG file of the frame a trace line stands for (frames count from 1).
function framePicture(work, name, keys, dataDir, frames) {
  const at = frames.flatMap(frame => ['--at', String((frame + 0.5) / 70.086)]);
  const pictures = record(work, name, keys, dataDir, at);
  return frame => fs.readFileSync(path.join(pictures.out, 'frames', String(frame).padStart(6, '0') + '.png'))
    .toString('base64');
}

// The static screens and, last, the screen the program leaves: the greeting.
function referenceScreens(work) {
  const show = record(work, 'show', SHOW_KEYS, options.runDir, []);
  if (show.status !== 0) throw new Error(`the headless show failed: ${show.stderr}`);
  const screens = [...staticScreens(show.trace), {name: 'greeting', frame: show.trace.length}];
  const png = framePicture(work, 'pictures', SHOW_KEYS, options.runDir, screens.map(s => s.frame));
  return screens.map(s => ({name: s.name, png: png(s.frame)}));
}

// The run directory without SNDCARD.BSV, packed into a copy of the site, and
// the headless host's fatal report for it.
function siteWithoutAFile(work) {
  const runDir = path.join(work, 'run-without-file');
  fs.mkdirSync(runDir);
  for (const name of fs.readdirSync(options.runDir))
    if (name !== 'SNDCARD.BSV') fs.copyFileSync(path.join(options.runDir, name), path.join(runDir, name));
  const site = path.join(work, 'site-without-file');
  fs.cpSync(options.site, site, {recursive: true});
  const web = path.join(path.dirname(new URL(import.meta.url).pathname), '..');
  execFileSync('cmake', [`-DRUN_DIR=${runDir}`, `-DDATA_DIR=${path.join(site, 'data')}`, '-P',
                         path.join(web, 'pack_data.cmake')]);
  execFileSync(process.execPath, [path.join(web, 'finish_site.mjs'), site,
                                  path.join(options.runDir, '..', 'previews', 'layout.txt'),
                                  path.join(web, 'page', 'sw.js')]);
  const fatal = record(work, 'fatal', '', runDir, []);
  if (fatal.status !== 1) throw new Error(`the headless fatal run ended with ${fatal.status}`);
  const png = framePicture(work, 'fatal-picture', '', runDir, [fatal.trace.length]);
  return {site, references: [{name: 'fatal report', png: png(fatal.trace.length)}]};
}

// The lyric records of a carol: "position,row,text", text maybe in quotes.
function lyrics(file) {
  const map = new Map();
  for (const line of fs.readFileSync(path.join(options.runDir, file), 'latin1').split(/\r?\n/)) {
    const match = /^(\d+),(\d+),(.*)$/.exec(line);
    if (!match) continue;
    const text = match[3].startsWith('"') ? match[3].slice(1, -1) : match[3];
    map.set(Number(match[1]) * 64 + Number(match[2]), text);
  }
  return map;
}

// The lyric that stands at a position: the last record at or before it in
// its order, as the song scene highlights it until the next.
function lyricAt(map, order, row) {
  for (let r = row; r >= 0; --r) if (map.has(order * 64 + r)) return map.get(order * 64 + r);
  return undefined;
}

// ---- the page ------------------------------------------------------------

// Installed into the page before its scripts: decodes the reference
// screens, and for every frame drawn notes which reference it equals, the
// words highlighted with the position reported, and the worklet's positions
// with the time each is heard by the context's own output clock.
function watchTheShow(references) {
  const watch = window.xmasTest = {seen: {}, words: [], marks: [], frames: 0, ready: false};
  const pending = [];
  const hash = data => {
    const words = new Uint32Array(data.buffer, data.byteOffset, data.length / 4);
    let h = 2166136261;
    for (let i = 0; i < words.length; ++i) h = Math.imul(h ^ words[i], 16777619);
    return h >>> 0;
  };
  const same = (a, b) => {
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  };
  let decoded = [];
  const check = frame => {
    for (const r of decoded)
      if (r.width === frame.width && r.height === frame.height && r.hash === frame.hash && same(r.data, frame.data))
        (watch.seen[r.name] = watch.seen[r.name] || []).push(frame.time);
  };
  Promise.all(references.map(async r => {
    const bytes = Uint8Array.from(atob(r.png), c => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}),
                                           {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    return {name: r.name, width: bitmap.width, height: bitmap.height, data, hash: hash(data)};
  })).then(list => {
    decoded = list;
    watch.ready = true;
    pending.splice(0).forEach(check);
  });
  const followMarks = () => {
    const receive = xmasMusic.receive.bind(xmasMusic);
    xmasMusic.receive = message => {
      const context = xmasMusic.context;
      // A mark can still arrive after the music closed its context.
      if (message.type === 'position' && context) {
        const stamp = context.getOutputTimestamp();
        const heardAt = stamp.performanceTime + (message.frame / context.sampleRate - stamp.contextTime) * 1000;
        watch.marks.push({order: message.order, row: message.row, frame: message.frame, heardAt,
                          generation: message.generation});
      }
      receive(message);
    };
  };
  // Whether each key's press was kept from the page (no scrolling).
  watch.keptFromPage = {};
  window.addEventListener('keydown', event => setTimeout(() => {
    watch.keptFromPage[event.key] = event.defaultPrevented;
  }));
  // The keys the demo took from the page, as their codes.
  watch.keysTaken = [];
  const followKeys = () => {
    const take = xmasPage.takeKey.bind(xmasPage);
    xmasPage.takeKey = (...args) => {
      const key = take(...args);
      if (key >= 0) watch.keysTaken.push(key);
      return key;
    };
  };
  window.xmasWatch = canvas => {
    if (watch.frames++ === 0) {
      followMarks();
      followKeys();
    }
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const frame = {width: canvas.width, height: canvas.height, data, hash: hash(data), time: performance.now()};
    if (watch.ready) check(frame);
    else pending.push(frame);
    const [order, row, effect, ...words] = Module.UTF8ToString(Module._xmas_web_show_status()).split(' ');
    const text = words.join(' ');
    const last = watch.words[watch.words.length - 1];
    if (Number(effect) >= 0 && text && (!last || last.text !== text))
      watch.words.push({text, order: Number(order), row: Number(row), time: frame.time,
                        generation: xmasMusic.generation});
  };
}

class Session {
  // `setup` prepares the page before it loads (a phone's screen, a network).
  static async open(browser, url, references, setup) {
    const session = new Session();
    session.page = await browser.newPage();
    if (setup) await setup(session.page);
    session.problems = [];
    session.bytes = 0;
    session.page.on('console', m => { if (m.type() === 'error') session.problems.push(`console: ${m.text()}`); });
    session.page.on('pageerror', e => session.problems.push(`page error: ${e.message}`));
    session.page.on('requestfailed', r => session.problems.push(`request failed: ${r.url()}`));
    session.page.on('response', r => { if (r.status() >= 400) session.problems.push(`HTTP ${r.status()}: ${r.url()}`); });
    const cdp = await session.page.createCDPSession();
    await cdp.send('Network.enable');
    cdp.on('Network.loadingFinished', e => { session.bytes += e.encodedDataLength; });
    await session.page.evaluateOnNewDocument(watchTheShow, references);
    await session.page.goto(url);
    return session;
  }

  evaluate(f, ...args) { return this.page.evaluate(f, ...args); }

  async until(what, test, seconds) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const value = await this.evaluate(test);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
      await new Promise(resolve => setTimeout(resolve, 50));
    }
  }

  // Waits until the canvas has shown the named reference screen after `since`
  // (page time); returns when it first did.
  seen(name, seconds, since = 0) {
    return this.until(`the ${name} screen`, new Function(
      `const t = (xmasTest.seen[${JSON.stringify(name)}] || []).find(t => t >= ${since}); return t || 0;`), seconds);
  }

  now() { return this.evaluate(() => performance.now()); }

  async press(...keys) {
    for (const key of keys) {
      await this.page.keyboard.press(key);
      await new Promise(resolve => setTimeout(resolve, 150));
    }
  }
}

// ---- checks ------------------------------------------------------------

let failures = 0;
function expect(ok, message) {
  if (ok) return;
  ++failures;
  console.error(`FAILED: ${message}`);
}

// Key presses as the demo gets them, by the event's key and modifiers
// (1 Shift, 2 Ctrl, 4 Alt, 8 Meta), as the window host maps its keys: the
// character in code page 437, or 0x100 plus the scan code of an extended key.
const KEY_CASES = [
  ['5', 0, 0x35], ['a', 0, 0x61], ['B', 1, 0x42], [' ', 0, 0x20], ['\u00e9', 0, 0x82], ['\u00a3', 1, 0x9c],
  ['\u20ac', 0, 0], ['Enter', 0, 0x0d], ['Escape', 0, 0x1b], ['Backspace', 0, 0x08], ['Tab', 0, 0x09],
  ['ArrowUp', 0, 0x100 + 72], ['ArrowDown', 0, 0x100 + 80], ['ArrowLeft', 0, 0x100 + 75],
  ['ArrowRight', 0, 0x100 + 77], ['Home', 0, 0x100 + 71], ['End', 0, 0x100 + 79], ['PageUp', 0, 0x100 + 73],
  ['PageDown', 0, 0x100 + 81], ['Insert', 0, 0x100 + 82], ['Delete', 0, 0x100 + 83], ['F1', 0, 0x100 + 59],
  ['F10', 0, 0x100 + 68], ['F11', 0, 0x100 + 133], ['F12', 0, 0x100 + 134], ['F13', 0, 0], ['F0', 0, 0],
  ['c', 2, 0], ['v', 8, 0], ['Shift', 1, 0], ['Dead', 0, 0], ['Unidentified', 0, 0], ['Enter', 4, 0],
];

async function checkTheKeyMapping(session) {
  const results = await session.evaluate(cases => cases.map(([key, modifiers]) =>
    [xmasPage.keyCode(key, modifiers), xmasPage.isFullscreenToggle(key, modifiers)]), KEY_CASES);
  KEY_CASES.forEach(([key, modifiers, want], i) =>
    expect(results[i][0] === want, `key "${key}" (modifiers ${modifiers}) gives ${results[i][0]}, not ${want}`));
  expect(results.filter(r => r[1]).length === 1 && results[KEY_CASES.length - 1][1],
         'only Alt+Enter toggles fullscreen');
}

// A second's stall of the page's main thread, as a tab in the background or
// a long computation gives: the demo's clock moves on by about one retrace
// over it, so nothing rushes to catch up, and the words go on as the music.
async function checkAStall(session, wordsBefore) {
  const clock = () => ({page: performance.now() / 1000, demo: Module._xmas_web_clock_seconds()});
  const before = await session.evaluate(clock);
  await session.evaluate(() => { for (const end = performance.now() + 1000; performance.now() < end;); });
  await session.until('two more changes of the words after the stall',
                      new Function(`return xmasTest.words.length >= ${wordsBefore + 2};`), 20);
  const after = await session.evaluate(clock);
  const cut = (after.page - before.page) - (after.demo - before.demo);
  expect(cut > 0.9 && cut < 1.1, `the demo's clock lost ${cut.toFixed(3)} s over a stall of 1 s`);
  return cut;
}

// The first carol from the menu: the audio runs, the worklet's position
// advances, the words change, and each is the lyric at the position the
// music reported with it, also after a stall. Returns the offsets of each
// highlight before the stall from the moment its row is heard, and the time
// the stall cut out of the demo's clock.
async function checkTheCarol(session) {
  const deck = lyrics('deck.txt');
  const audioAt = () => ({state: xmasMusic.context && xmasMusic.context.state,
                          marks: xmasTest.marks.length,
                          frame: xmasTest.marks.length ? xmasTest.marks[xmasTest.marks.length - 1].frame : 0});
  await session.press('Enter');
  const before = await session.evaluate(audioAt);
  const words = await session.until('four changes of the highlighted words',
                                    () => xmasTest.words.length >= 5 && xmasTest.words, 40);
  const after = await session.evaluate(audioAt);
  expect(after.state === 'running', `the AudioContext is ${after.state} during the carol`);
  expect(after.marks > before.marks && after.frame > before.frame,
         `the worklet's position did not advance (${JSON.stringify(before)} to ${JSON.stringify(after)})`);
  const marks = await session.evaluate(() => xmasTest.marks);
  const stallCut = await checkAStall(session, words.length);
  for (const w of await session.evaluate(() => xmasTest.words)) {
    const lyric = lyricAt(deck, w.order, w.row);
    expect(lyric === w.text, `"${w.text}" is highlighted at order ${w.order} row ${w.row}, where the words are "${lyric}"`);
  }
  const offsets = words.map(w => {
    const row = [...deck.keys()].filter(k => k <= w.order * 64 + w.row).pop();
    const first = marks.find(m => m.generation === w.generation && m.order * 64 + m.row === row);
    return first ? w.time - first.heardAt : NaN;
  }).filter(Number.isFinite);
  return {offsets, stallCut};
}

async function runTheShow(browser, url, references) {
  const session = await Session.open(browser, url, references);
  const opening = await session.seen('opening text', 20);
  const device = await session.seen('device choice', 20);
  const firstFrame = await session.evaluate(() => xmasPage.firstFrameAt);
  await checkTheKeyMapping(session);
  await session.press('5');
  for (const name of ['first title', 'second title', 'menu']) await session.seen(name, 30);
  const {offsets, stallCut} = await checkTheCarol(session);
  const escaped = await session.now();
  await session.press('Escape');
  await session.seen('menu', 30, escaped);
  await session.press('ArrowDown', 'ArrowDown', 'ArrowDown');
  await session.seen('exit entry', 10);
  await session.press('Enter');
  for (const name of ['first credit', 'second credit', 'third credit', 'fourth credit']) await session.seen(name, 30);
  const exitCode = await session.until('the end of the program', () => xmasPage.exitCode !== null, 30) &&
                   await session.evaluate(() => xmasPage.exitCode);
  expect(exitCode === 0, `the program ended with ${exitCode}`);
  await session.seen('greeting', 5);
  const end = await session.evaluate(() => ({
    last: xmasTest.seen.greeting.slice(-1)[0], frames: xmasTest.frames,
    audio: xmasMusic.context === null && xmasMusic.node === null}));
  await new Promise(resolve => setTimeout(resolve, 500));
  const still = await session.evaluate(() => xmasTest.frames);
  expect(still === end.frames, 'the canvas changed after the program ended');
  expect(end.audio, 'the audio did not stop at the end');
  expect(opening < device, 'the opening text came after the device screen');
  const kept = await session.evaluate(() => xmasTest.keptFromPage);
  for (const key of ['5', 'Enter', 'Escape', 'ArrowDown'])
    expect(kept[key] === true, `the page also handled the demo's key ${key}`);
  return {session, firstFrame, device, offsets, stallCut};
}

async function runWithAMissingFile(browser, work) {
  const {site, references} = siteWithoutAFile(work);
  const server = await serve(site);
  const session = await Session.open(browser, `http://127.0.0.1:${server.address().port}/`, references);
  await session.seen('fatal report', 20);
  // Alt+Enter and a double click toggle fullscreen, and neither is a key to
  // the demo, which still waits.
  const toggles = {
    'Alt+Enter': async () => {
      await session.page.keyboard.down('Alt');
      await session.press('Enter');
      await session.page.keyboard.up('Alt');
    },
    'a double click': () => session.page.click('#screen', {count: 2}),
  };
  for (const [name, toggle] of Object.entries(toggles)) {
    const fullscreen = [];
    for (let i = 0; i < 2; ++i) {
      await toggle();
      await new Promise(resolve => setTimeout(resolve, 300));
      fullscreen.push(await session.evaluate(() => document.fullscreenElement !== null));
    }
    expect(fullscreen[0] && !fullscreen[1], `${name} twice gave fullscreen ${fullscreen}`);
  }
  expect(await session.evaluate(() => xmasPage.exitCode) === null, 'the fatal report did not wait for a key');
  await session.press(' ');
  const exitCode = await session.until('the end after the report', () => xmasPage.exitCode !== null, 10) &&
                   await session.evaluate(() => xmasPage.exitCode);
  expect(exitCode === 1, `the failed program ended with ${exitCode}`);
  const frames = await session.evaluate(() => xmasTest.frames);
  await new Promise(resolve => setTimeout(resolve, 300));
  expect(await session.evaluate(() => xmasTest.frames) === frames, 'the fatal report did not stay on the canvas');
  server.close();
  return session;
}

// The site's size as its files are, and as a server of its precompressed
// files sends them.
function siteSize(site) {
  let raw = 0, sent = 0;
  const walk = dir => {
    for (const entry of fs.readdirSync(dir, {withFileTypes: true})) {
      const file = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(file);
      else if (!entry.name.endsWith('.gz')) {
        raw += fs.statSync(file).size;
        sent += fs.statSync(fs.existsSync(file + '.gz') ? file + '.gz' : file).size;
      }
    }
  };
  walk(site);
  return {raw, sent};
}

const median = values => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
};

// ---- main ------------------------------------------------------------------

const options = parseArguments(process.argv.slice(2));
options.site = path.resolve(options.site);
const puppeteer = loadPuppeteer(options.nodeModules);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'xmas-web-test-'));
const browser = await launch(puppeteer, options.chromium);
try {
  const references = referenceScreens(work);
  const server = await serve(options.site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const sessions = [];
  const run = name => !options.only || options.only === name;
  if (run('show')) {
    const show = await runTheShow(browser, url, references);
    sessions.push(show.session, await runWithAMissingFile(browser, work));
    reportTheShow(show);
  }
  const env = {browser, url, references, Session, expect, site: options.site, work,
               layoutFile: path.join(options.runDir, '..', 'previews', 'layout.txt')};
  if (run('visitor')) sessions.push(...await checkTheVisitorsPage(env));
  if (run('loading')) {
    const [slowSession, offlineSession, slow] = await checkTheLoading(env);
    sessions.push(slowSession, offlineSession);
    console.log(`at 4 Mbit/s: the device screen after ${slow.bytes} bytes, ${slow.device.toFixed(0)} ms`);
  }
  if (run('broken')) await checkBrokenSites(env);
  for (const session of sessions)
    for (const problem of session.problems) expect(false, problem);
  const size = siteSize(options.site);
  console.log(`the site is ${size.raw} bytes, ${size.sent} as sent compressed`);
  server.close();
} finally {
  await browser.close();
  fs.rmSync(work, {recursive: true, force: true});
}
if (failures) {
  console.error(`${failures} check(s) failed`);
  process.exit(1);
}
console.log('web build: all checks passed');

function reportTheShow(show) {
  expect(show.offsets.length >= 3, 'too few highlights were timed');
  const offset = median(show.offsets);
  // A highlight shows at the retrace after the song scene reads its row,
  // which it does once an effect frame: one to two frames after the row is
  // heard when the position comes back as heard.
  expect(offset > 0.5 * FRAME_MS && offset < 2.5 * FRAME_MS,
         `the highlights are ${offset.toFixed(1)} ms from their rows as heard`);
  console.log(`page loaded ${show.session.bytes} bytes`);
  console.log(`first frame ${show.firstFrame.toFixed(0)} ms, device screen ${show.device.toFixed(0)} ms after navigation`);
  console.log(`highlight after its row is heard: median ${offset.toFixed(1)} ms over ${show.offsets.length} words ` +
              `(${show.offsets.map(o => o.toFixed(1)).join(', ')})`);
  console.log(`a stall of 1 s cut ${(show.stallCut * 1000).toFixed(1)} ms out of the demo's clock`);
}
