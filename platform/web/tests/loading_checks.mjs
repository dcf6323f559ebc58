// The page's loading as a visitor on a slow network meets it, served as a
// static host serves the site (precompressed): the bytes and time to the
// device screen at 4 Mbit/s, the progress bar, the music fetched only after
// the device screen, and a key that waits, with the bar, for the music it
// needs. Then the page opened as a file, and sites that cannot start: each
// says in one line why.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import {serve} from '../serve.mjs';

const WEB_DIR = path.join(path.dirname(new URL(import.meta.url).pathname), '..');
const DEVICE_SCREEN_BYTES = 500000;
const FOUR_MBIT = {download: 4e6 / 8, upload: 1e6 / 8, latency: 20};
const MUSIC = /(\.gdm|libopenmpt\.worklet\.js)$/;

const pause = ms => new Promise(resolve => setTimeout(resolve, ms));

// Installed before the page's scripts: the bar's values while it shows.
function watchTheBar() {
  window.xmasBar = [];
  setInterval(() => {
    const bar = document.getElementById('progress');
    if (bar && !bar.hidden) xmasBar.push(bar.value);
  }, 20);
}

const message = session => session.evaluate(() => document.getElementById('message').textContent);
const barShown = session => session.evaluate(() => !document.getElementById('progress').hidden);
const carolPlaying = () => Number(Module.UTF8ToString(Module._xmas_web_show_status()).split(' ')[2]) >= 0;

// What the page had fetched when the device screen came, by the browser's
// own account of each request (bytes over the wire, headers included).
function fetchedBefore(time) {
  const entries = performance.getEntries().filter(e => e.entryType === 'navigation' || e.entryType === 'resource');
  const before = entries.filter(e => e.startTime < time);
  return {bytes: before.reduce((sum, e) => sum + e.transferSize, 0), names: before.map(e => e.name),
          ended: Object.fromEntries(entries.map(e => [new URL(e.name).pathname, e.responseEnd]))};
}

async function checkASlowNetwork(env) {
  const {browser, references, Session, expect, site} = env;
  let release;
  const jingleHeld = new Promise(resolve => { release = resolve; });
  const server = await serve(site, {hold: name => name === '/data/jingle.gdm' ? jingleHeld : null});
  const session = await Session.open(browser, `http://127.0.0.1:${server.address().port}/`, references,
                                     async page => {
                                       await page.emulateNetworkConditions(FOUR_MBIT);
                                       await page.evaluateOnNewDocument(watchTheBar);
                                     });
  const device = await session.seen('device choice', 60);
  const fetched = await session.evaluate(fetchedBefore, device);
  expect(fetched.bytes <= DEVICE_SCREEN_BYTES,
         `${fetched.bytes} bytes were fetched before the device screen, more than ${DEVICE_SCREEN_BYTES}`);
  expect(!fetched.names.some(name => MUSIC.test(name)),
         `music was fetched before the device screen: ${fetched.names.filter(name => MUSIC.test(name))}`);
  const bar = await session.evaluate(() => xmasBar);
  expect(bar.length >= 2 && bar[bar.length - 1] > bar[0], `the bar while loading went ${bar.slice(0, 3)}…`);

  // The answer waits for the worklet and the menu's music, with the bar.
  await session.press('5');
  const waiting = {message: await message(session), bar: await barShown(session),
                   keys: await session.evaluate(() => xmasTest.keysTaken.length)};
  expect(waiting.message.startsWith('Loading the music') && waiting.bar && waiting.keys === 0,
         `right after the answer the page shows ${JSON.stringify(waiting)}`);
  const title = await session.seen('first title', 60);
  const ended = (await session.evaluate(fetchedBefore, title)).ended;
  expect(ended['/libopenmpt.worklet.js'] < title && ended['/data/Mainmenu.gdm'] < title,
         'the titles came before the music had arrived');

  // A carol chosen before its module is here waits for it, with the bar.
  await session.seen('menu', 60);
  await session.press('ArrowDown', 'ArrowDown', 'Enter');
  await pause(1500);
  const held = {message: await message(session), bar: await barShown(session),
                playing: await session.evaluate(carolPlaying)};
  expect(held.message.startsWith('Loading the music') && held.bar && !held.playing,
         `with the carol's module held back the page shows ${JSON.stringify(held)}`);
  release();
  await session.until('the carol once its module arrived', carolPlaying, 60);
  expect(!(await barShown(session)), 'the bar stayed after the module arrived');
  await session.page.close();
  server.close();
  return {session, device, bytes: fetched.bytes};
}

// Opened from a folder, the page says what to do in words.
async function checkAFile(env) {
  const page = await env.browser.newPage();
  await page.goto(pathToFileURL(path.join(env.site, 'index.html')).href);
  await pause(500);
  const text = await page.evaluate(() => document.getElementById('message').textContent);
  env.expect(/opened as a file/.test(text) && /http/.test(text), `opened as a file the page says "${text}"`);
  await page.close();
}

// Sites that cannot start, each with the line the page must show for it.
const BROKEN_SITES = [
  ['a site list that is valid JSON but not a list', site => fs.writeFileSync(path.join(site, 'site.json'), '{"files": "all"}'),
   /^could not load the demo: site\.json is not the list/],
  ['a truncated xmasdemo.wasm', site => fs.truncateSync(path.join(site, 'xmasdemo.wasm'), 100000),
   /^could not load the demo: xmasdemo\.wasm is damaged \(.*\)$/],
  ['a missing xmasdemo.wasm', site => fs.rmSync(path.join(site, 'xmasdemo.wasm')),
   /^could not load the demo: xmasdemo\.wasm is missing from the site \(HTTP 404\)$/],
];

export async function checkBrokenSites(env) {
  for (const [name, breakIt, wanted] of BROKEN_SITES) {
    const site = fs.mkdtempSync(path.join(env.work, 'broken-site-'));
    fs.cpSync(env.site, site, {recursive: true});
    for (const file of fs.readdirSync(site)) if (file.endsWith('.gz')) fs.rmSync(path.join(site, file));
    breakIt(site);
    const server = await serve(site);
    const page = await env.browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    let text = '';
    for (let i = 0; i < 100 && !wanted.test(text); ++i) {
      await pause(100);
      text = await page.evaluate(() => document.getElementById('message').textContent);
    }
    env.expect(wanted.test(text) && !text.includes('\n'), `with ${name} the page says "${text}"`);
    await page.close();
    server.close();
  }
}

const workerActive = () => navigator.serviceWorker.getRegistration()
  .then(r => Boolean(r && r.active && r.active.state === 'activated'));
const siteVersion = site => JSON.parse(fs.readFileSync(path.join(site, 'site.json'), 'utf8')).version;

// The first visit installs the site; with the network off (DevTools offline
// and the server gone) the page starts and plays a carol; a new build's
// worker then replaces the cache with its own.
async function checkOffline(env) {
  const {browser, references, Session, expect, work} = env;
  const site = fs.mkdtempSync(path.join(work, 'offline-site-'));
  fs.cpSync(env.site, site, {recursive: true});
  let server = await serve(site);
  const port = server.address().port;
  const session = await Session.open(browser, `http://127.0.0.1:${port}/`, references);
  await session.seen('device choice', 30);
  await session.press('5');
  await session.until('the offline cache', workerActive, 60);
  const manifest = await session.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const json = await (await fetch(link.href)).json();
    const icons = await Promise.all(json.icons.map(async icon => {
      const response = await fetch(new URL(icon.src, link.href));
      const bitmap = await createImageBitmap(await response.blob());
      return `${bitmap.width}x${bitmap.height}` === icon.sizes;
    }));
    return {name: json.name, display: json.display, orientation: json.orientation, icons};
  });
  expect(manifest.name === 'Christmas Carols' && manifest.display === 'fullscreen' &&
         manifest.orientation === 'landscape' && manifest.icons.length >= 2 && manifest.icons.every(Boolean),
         `the web app manifest is ${JSON.stringify(manifest)}`);

  await session.page.setOfflineMode(true);
  server.closeAllConnections();
  server.close();
  await session.page.reload();
  await session.seen('device choice', 30);
  await session.press('5');
  await session.seen('menu', 30);
  await session.press('Enter');
  await session.until('words of the carol offline', () => xmasTest.words.length >= 2, 40);
  expect(await session.evaluate(() => xmasMusic.context && xmasMusic.context.state === 'running'),
         'offline, the carol plays no music');

  // A new build, served again: its worker takes over and its cache alone stays.
  fs.appendFileSync(path.join(site, 'page.css'), '/* a new build */\n');
  execFileSync(process.execPath, [path.join(WEB_DIR, 'finish_site.mjs'), site, env.layoutFile,
                                  path.join(WEB_DIR, 'page', 'sw.js')]);
  const version = siteVersion(site);
  server = await serve(site, {port});
  await session.page.setOfflineMode(false);
  await session.page.reload();
  const caches = await session.until('the new build\'s cache alone', new Function(
    `return caches.keys().then(k => k.length === 1 && k[0] === 'xmasdemo-${version}' && k);`), 60);
  expect(caches.length === 1, `the caches after a new build are ${caches}`);
  await session.page.close();
  server.close();
  return {session};
}

export async function checkTheLoading(env) {
  const slow = await checkASlowNetwork(env);
  await checkAFile(env);
  const offline = await checkOffline(env);
  return [slow.session, offline.session, slow];
}
