// The page as a first-time visitor meets it, on a desktop with a mouse and
// on an emulated phone with touch: what the panel beside the picture says,
// clicks and taps on the device lines and menu entries, the back button,
// links to a carol, watching again after the end, the volume, mute and
// pause, the phone's layout.
// The places to click are where the picture tool reports it lettered the
// lines (its layout.txt), so a page that maps them wrongly is caught.
import fs from 'node:fs';

const DESKTOP = {width: 1280, height: 720, deviceScaleFactor: 1};
export const PHONE = {width: 393, height: 851, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true};

const KEY = {enter: 0x0d, escape: 0x1b, up: 0x100 + 72, down: 0x100 + 80};

const pause = ms => new Promise(resolve => setTimeout(resolve, ms));

// The middle of each lettered line of a picture, by kind and number, in
// screen pixels.
export function letteredLines(layoutFile, picture) {
  const lines = {};
  for (const line of fs.readFileSync(layoutFile, 'utf8').split('\n')) {
    const [name, kind, number, , box] = line.split('\t');
    if (name !== picture || !box) continue;
    const [x0, y0, x1, y1] = box.split(' ').map(Number);
    lines[`${kind} ${number}`] = {x: (x0 + x1 + 1) / 2, y: (y0 + y1 + 1) / 2};
  }
  return lines;
}

// Clicks with the mouse or taps with a finger at a point of the 320x200 screen.
async function touchScreenAt(session, point, touch) {
  const rect = await session.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  const x = rect.left + point.x / 320 * rect.width, y = rect.top + point.y / 200 * rect.height;
  if (touch) await session.page.touchscreen.tap(x, y);
  else await session.page.mouse.click(x, y);
  await pause(400);
}

const keysTaken = session => session.evaluate(() => xmasTest.keysTaken.slice());
const panelText = session => session.evaluate(() => document.getElementById('panel').innerText);
const box = (session, selector) => session.evaluate(s => {
  const element = document.querySelector(s);
  const r = element.getBoundingClientRect();
  return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height,
          shown: !element.hidden && r.width > 0};
}, selector);
const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

async function waitForCarol(session) {
  await session.until('a carol', () => {
    const [, , effect] = Module.UTF8ToString(Module._xmas_web_show_status()).split(' ');
    return Number(effect) >= 0;
  }, 30);
}

// Device 5 by its line, then through the menu by taps or clicks: on the lit
// entry a tap starts the carol, which the back button ends; on another
// entry the first tap moves the highlight and the second starts it.
async function visit(env, viewport, touch) {
  const {browser, url, references, Session, expect, layoutFile} = env;
  const how = touch ? 'a tap' : 'a click';
  const session = await Session.open(browser, url, references, page => page.setViewport(viewport));
  await session.seen('device choice', 30);
  const panel = await panelText(session);
  expect(panel.includes('Christmas Carols') && panel.includes('Press 1–6, or click / tap a choice'),
         `the panel at the device screen says "${panel}"`);
  expect(!overlaps(await box(session, '#panel'), await box(session, '#screen')), 'the panel covers the picture');

  const device = letteredLines(layoutFile, 'sndcard');
  await touchScreenAt(session, device['device 5'], touch);
  await session.seen('first title', 20);
  expect(JSON.stringify(await keysTaken(session)) === JSON.stringify([0x35]),
         `${how} on device line 5 gave the keys ${await keysTaken(session)}`);
  await session.seen('menu', 30);
  const menu = letteredLines(layoutFile, 'menu001');

  if (!touch) {
    await touchScreenAt(session, menu['menu 1'], touch);
    await waitForCarol(session);
    const back = await box(session, '#back');
    expect(back.shown && back.width >= 44 && back.height >= 44,
           `the back button during a carol is ${JSON.stringify(back)}`);
    const since = await session.now();
    await session.page.click('#back');
    await session.seen('menu', 30, since);
    // The button kept no focus: the keys still go to the demo.
    await session.press('ArrowDown', 'ArrowDown', 'ArrowDown');
    await session.seen('exit entry', 10);
    expect(JSON.stringify((await keysTaken(session)).slice(1)) ===
           JSON.stringify([KEY.enter, KEY.escape, KEY.down, KEY.down, KEY.down]),
           `a click on the lit entry, the back button and three Downs gave ${await keysTaken(session)}`);
  } else {
    await touchScreenAt(session, menu['menu 4'], touch);
    await session.seen('exit entry', 10);
    await touchScreenAt(session, menu['menu 4'], touch);
    await session.seen('first credit', 30);
    expect(JSON.stringify((await keysTaken(session)).slice(1)) ===
           JSON.stringify([KEY.down, KEY.down, KEY.down, KEY.enter]),
           `two taps on the exit entry gave ${await keysTaken(session)}`);
    // After the greeting a tap starts the show again.
    await session.until('the end of the show', () => xmasPage.exitCode === 0, 60);
    const since = await session.now();
    await touchScreenAt(session, {x: 160, y: 100}, touch);
    await session.seen('device choice', 30, since);
  }
  return session;
}

// A link to a carol: the first key (a space, which the device screen would
// refuse) takes the visitor to the second carol, whose link the page then
// copies; a tap on a phone follows a link to the credits.
async function followLinks(env) {
  const {browser, url, references, Session, expect} = env;
  const origin = new URL(url).origin;
  await browser.defaultBrowserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-write',
                                                                     'clipboard-sanitized-write']);
  const desktop = await Session.open(browser, url + '#hark', references, page => page.setViewport(DESKTOP));
  await desktop.seen('device choice', 30);
  await desktop.press(' ');
  await waitForCarol(desktop);
  expect(JSON.stringify(await keysTaken(desktop)) === JSON.stringify([0x35, KEY.down, KEY.enter]),
         `the link #hark gave the keys ${await keysTaken(desktop)}`);
  await desktop.page.click('#copy-link');
  await pause(300);
  const copied = await desktop.evaluate(() => navigator.clipboard.readText());
  expect(copied === url + '#hark', `the page copied "${copied}" as the link to the carol playing`);
  await desktop.page.close();

  const phone = await Session.open(browser, url + '#credits', references, page => page.setViewport(PHONE));
  await phone.seen('device choice', 30);
  await touchScreenAt(phone, {x: 160, y: 20}, true);
  await phone.seen('first credit', 60);
  expect(JSON.stringify(await keysTaken(phone)) ===
         JSON.stringify([0x35, KEY.down, KEY.down, KEY.down, KEY.enter]),
         `the link #credits gave the keys ${await keysTaken(phone)}`);
  await phone.page.close();
  return [desktop, phone];
}

// After a refusal the page offers to watch again; a key starts the program
// afresh in the same page, with a new AudioContext, and it plays a carol.
async function watchAgain(env) {
  const {browser, url, references, Session, expect} = env;
  const session = await Session.open(browser, url, references, page => page.setViewport(DESKTOP));
  await session.seen('device choice', 30);
  await session.press('x');
  await session.until('the end after a refusal', () => xmasPage.exitCode === 1, 10);
  await pause(300);
  const offer = await panelText(session);
  expect(offer.includes('Press a key or tap to watch again'), `after the refusal the panel says "${offer}"`);
  await session.evaluate(() => { window.firstContext = xmasMusic.context; });
  const since = await session.now();
  await session.press(' ');
  await session.seen('opening text', 10, since);
  await session.seen('device choice', 30, since);
  await session.press('5');
  await session.seen('menu', 30, since);
  const words = await session.evaluate(() => xmasTest.words.length);
  await session.press('Enter');
  await session.until('the words of a carol after watching again',
                      new Function(`return xmasTest.words.length >= ${words + 2};`), 40);
  const audio = await session.evaluate(() => ({fresh: xmasMusic.context !== window.firstContext,
                                               state: xmasMusic.context && xmasMusic.context.state}));
  expect(audio.fresh && audio.state === 'running', `watching again the music's context is ${JSON.stringify(audio)}`);
  expect(JSON.stringify(await keysTaken(session)) === JSON.stringify([0x78, 0x35, KEY.enter]),
         `a refusal, watching again and a carol gave the demo the keys ${await keysTaken(session)}`);
  await session.page.close();
  return session;
}

// The sound as it leaves the page against the worklet's own output, both
// read by analysers over the same frames: their ratio is the gain a
// listener hears, whatever the music does meanwhile. The analysers' windows
// first fill with what follows the change.
async function heardGain(session) {
  await pause(300);
  return session.evaluate(async () => {
    if (!window.soundTaps) {
      const context = xmasMusic.context;
      window.soundTaps = {before: new AnalyserNode(context, {fftSize: 2048}),
                          after: new AnalyserNode(context, {fftSize: 2048})};
      xmasMusic.node.connect(soundTaps.before);
      xmasMusic.output.connect(soundTaps.after);
    }
    const energy = analyser => {
      const samples = new Float32Array(analyser.fftSize);
      analyser.getFloatTimeDomainData(samples);
      return samples.reduce((sum, v) => sum + v * v, 0);
    };
    let before = 0, after = 0;
    for (let i = 0; i < 10; ++i) {
      before += energy(soundTaps.before);
      after += energy(soundTaps.after);
      await new Promise(resolve => setTimeout(resolve, 50));
    }
    return before > 0 ? Math.sqrt(after / before) : NaN;
  });
}

const demoClock = session => session.evaluate(() => ({
  page: performance.now() / 1000, demo: Module._xmas_web_clock_seconds(), frames: xmasTest.frames,
  audio: xmasMusic.context.currentTime, state: xmasMusic.context.state, words: xmasTest.words.length}));

// A pause (by its button, then by the tab going to the background) stops the
// music and the demo's clock together; going on, the time paused is cut out
// of the demo's clock and the words go on.
async function checkAPause(session, expect, pauseIt, goOn, name) {
  await pauseIt();
  await pause(200);
  const paused = await demoClock(session);
  await pause(1500);
  const still = await demoClock(session);
  expect(still.demo - paused.demo < 0.02 && still.frames === paused.frames && still.audio === paused.audio &&
         still.state === 'suspended', `${name}: over 1.5 s the page went ${JSON.stringify([paused, still])}`);
  await goOn();
  await session.until(`two more words after ${name}`,
                      new Function(`return xmasTest.words.length >= ${still.words + 2};`), 30);
  const after = await demoClock(session);
  const cut = (after.page - paused.page) - (after.demo - paused.demo);
  expect(after.state === 'running' && cut > still.page - paused.page && cut < still.page - paused.page + 0.5,
         `${name}: ${cut.toFixed(3)} s were cut out of the demo's clock`);
}

async function checkTheSound(env) {
  const {browser, url, references, Session, expect} = env;
  const session = await Session.open(browser, url, references, page => page.setViewport(DESKTOP));
  await session.seen('device choice', 30);
  await session.press('5');
  await session.seen('menu', 30);
  await session.press('Enter');
  await session.until('words of the carol', () => xmasTest.words.length >= 2, 40);
  const full = await heardGain(session);
  expect(Math.abs(full - 1) < 0.01, `at full volume the page passes on ${full} of the music`);

  const slider = await box(session, '#volume');
  await session.page.mouse.click(slider.left + 0.3 * slider.width, slider.top + slider.height / 2);
  const volume = Number(await session.evaluate(() => document.getElementById('volume').value));
  const gain = await heardGain(session);
  expect(volume > 15 && volume < 45 && Math.abs(gain - volume / 100) < 0.01,
         `the slider at ${volume} passes on ${gain} of the music`);
  const taken = (await keysTaken(session)).length;
  await session.press('ArrowUp');
  expect(Number(await session.evaluate(() => document.getElementById('volume').value)) === volume &&
         (await keysTaken(session)).length === taken + 1, 'the slider took the demo\'s Up key');

  await session.page.click('#mute');
  const muted = await heardGain(session);
  expect(muted === 0, `muted the page passes on ${muted} of the music`);
  await session.page.click('#mute');

  await checkAPause(session, expect, () => session.page.click('#pause'), () => session.page.click('#pause'),
                    'the pause button');
  const other = await browser.newPage();
  await checkAPause(session, expect, () => other.bringToFront(), () => session.page.bringToFront(),
                    'a hidden tab');
  await other.close();

  await session.page.click('#mute');
  await session.page.reload();
  await session.seen('device choice', 30);
  const kept = await session.evaluate(() => ({volume: Number(document.getElementById('volume').value),
                                              muted: document.getElementById('mute').getAttribute('aria-pressed')}));
  expect(kept.volume === volume && kept.muted === 'true', `after a reload the sound is ${JSON.stringify(kept)}`);
  await session.evaluate(() => localStorage.clear());
  await session.page.close();
  return session;
}

// Installed before the page's scripts: the orientations asked for.
function watchTheOrientation() {
  window.orientationsAsked = [];
  if (screen.orientation)
    screen.orientation.lock = orientation => {
      orientationsAsked.push(orientation);
      return Promise.resolve();
    };
}

// On a phone upright the picture takes the whole width with the panel below
// it; on its side the picture takes the whole height, the panel beside it.
// Every control is big enough for a finger, and full screen asks for
// landscape.
async function checkThePhoneLayout(env) {
  const {browser, url, references, Session, expect} = env;
  const session = await Session.open(browser, url, references, async page => {
    await page.setViewport(PHONE);
    await page.evaluateOnNewDocument(watchTheOrientation);
  });
  await session.seen('device choice', 30);
  for (const [viewport, name] of [[PHONE, 'upright'], [{...PHONE, width: PHONE.height, height: PHONE.width,
                                                       isLandscape: true}, 'on its side']]) {
    await session.page.setViewport(viewport);
    await pause(300);
    const picture = await box(session, '#screen'), panel = await box(session, '#panel');
    const fills = name === 'upright' ? Math.abs(picture.width - viewport.width) <= 1 && panel.top >= picture.bottom - 1
                                     : Math.abs(picture.height - viewport.height) <= 1;
    expect(fills && !overlaps(picture, panel) && Math.abs(picture.width / picture.height - 4 / 3) < 0.01,
           `a phone ${name} shows the picture at ${JSON.stringify(picture)} and the panel at ${JSON.stringify(panel)}`);
    const small = await session.evaluate(() => [...document.querySelectorAll('#panel button, #panel input')]
      .filter(e => !e.hidden).map(e => [e.id, e.getBoundingClientRect()])
      .filter(([, r]) => r.width < 44 || r.height < 44).map(([id, r]) => `${id} ${r.width}x${r.height}`));
    expect(small.length === 0, `on a phone ${name} these controls are too small for a finger: ${small}`);
  }
  const button = await box(session, '#fullscreen');
  await session.page.touchscreen.tap(button.left + button.width / 2, button.top + button.height / 2);
  await pause(500);
  const full = await session.evaluate(() => ({fullscreen: document.fullscreenElement !== null,
                                              asked: orientationsAsked}));
  expect(full.fullscreen && full.asked.join() === 'landscape', `the full screen button gave ${JSON.stringify(full)}`);
  await session.page.close();
  return session;
}

export async function checkTheVisitorsPage(env) {
  const sessions = [];
  for (const [viewport, touch] of [[DESKTOP, false], [PHONE, true]]) sessions.push(await visit(env, viewport, touch));
  sessions.push(...await followLinks(env), await watchAgain(env), await checkTheSound(env),
                await checkThePhoneLayout(env));
  return sessions;
}
