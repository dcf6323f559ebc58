// The page as a first-time visitor meets it, on a desktop with a mouse and
// on an emulated phone with touch: what the panel beside the picture says,
// clicks and taps on the device lines and menu entries, the back button,
// links to a carol, watching again after the end.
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

export async function checkTheVisitorsPage(env) {
  const sessions = [];
  for (const [viewport, touch] of [[DESKTOP, false], [PHONE, true]]) sessions.push(await visit(env, viewport, touch));
  sessions.push(...await followLinks(env), await watchAgain(env));
  return sessions;
}
