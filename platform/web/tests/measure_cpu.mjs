// The CPU the browser spends on the show: Chromium plays the first carol on
// device 5, and over a span of it every thread of every Chromium process is
// read from /proc (user and system ticks), then printed per thread, per
// process and in all, as percent of one core. Run it pinned to the cores to
// measure on, for example two:
//
//   taskset -c 0,1 node measure_cpu.mjs --site DIR --node-modules DIR
//                  [--chromium PROGRAM] [--seconds 30] [--gpu]
//
// --gpu leaves out --disable-gpu; on a machine without a GPU Chromium then
// emulates one in software, which is no user's setting either.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {serve} from '../serve.mjs';
import {launch, loadPuppeteer} from './browser.mjs';

function parseArguments(argv) {
  const options = {chromium: '/usr/bin/chromium', seconds: 30, gpu: false};
  for (let i = 0; i < argv.length; ++i) {
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${argv[i]} needs a value`);
      return argv[++i];
    };
    switch (argv[i]) {
      case '--site': options.site = path.resolve(value()); break;
      case '--node-modules': options.nodeModules = value(); break;
      case '--chromium': options.chromium = value(); break;
      case '--seconds': options.seconds = Number(value()); break;
      case '--gpu': options.gpu = true; break;
      default: throw new Error(`bad argument ${argv[i]}`);
    }
  }
  if (!options.site || !options.nodeModules) throw new Error('--site and --node-modules are required');
  return options;
}

const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));
const read = file => { try { return fs.readFileSync(file, 'utf8'); } catch { return null; } };

// A /proc stat line's fields after the command name, which may hold blanks.
const statFields = text => text.slice(text.lastIndexOf(')') + 2).split(' ');

function descendants(root) {
  const children = new Map();
  for (const pid of fs.readdirSync('/proc').filter(name => /^\d+$/.test(name))) {
    const stat = read(`/proc/${pid}/stat`);
    if (!stat) continue;
    const parent = statFields(stat)[1];
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(pid);
  }
  const all = [String(root)];
  for (let i = 0; i < all.length; ++i) all.push(...(children.get(all[i]) || []));
  return all;
}

function processKind(pid) {
  const args = (read(`/proc/${pid}/cmdline`) || '').split(/[\0 ]/);
  const option = name => (args.find(a => a.startsWith(`--${name}=`)) || '').split('=')[1];
  const type = option('type');
  if (!type) return 'browser';
  if (type === 'utility') return `utility ${(option('utility-sub-type') || '').replace(/\.mojom\..*/, '')}`;
  return type;
}

// Ticks of every thread, keyed "pid/tid", with its process and thread names.
function threadTicks(root) {
  const ticks = new Map();
  for (const pid of descendants(root)) {
    const kind = `${processKind(pid)} ${pid}`;
    for (const tid of fs.readdirSync(`/proc/${pid}/task`, {throwIfNoEntry: false}) || []) {
      const stat = read(`/proc/${pid}/task/${tid}/stat`);
      if (!stat) continue;
      const fields = statFields(stat);
      ticks.set(`${pid}/${tid}`, {kind, thread: (read(`/proc/${pid}/task/${tid}/comm`) || '').trim(),
                                  ticks: Number(fields[11]) + Number(fields[12])});
    }
  }
  return ticks;
}

const status = page => page.evaluate(() => {
  const [order, row, effect] = Module.UTF8ToString(Module._xmas_web_show_status()).split(' ').map(Number);
  return {order, row, effect};
});

async function startTheCarol(page) {
  const deadline = Date.now() + 60000;
  await page.waitForFunction(() => typeof xmasPage !== 'undefined' && xmasPage.framesShown > 0, {timeout: 30000});
  await sleep(2500);
  await page.keyboard.press('5');
  // Enter shortens the title pictures' pauses, then picks the first carol.
  while ((await status(page)).effect < 0) {
    if (Date.now() > deadline) throw new Error('the carol did not start');
    await page.keyboard.press('Enter');
    await sleep(1000);
  }
}

const options = parseArguments(process.argv.slice(2));
const puppeteer = loadPuppeteer(options.nodeModules);
const server = await serve(options.site);
const browser = await launch(puppeteer, options.chromium, {gpu: options.gpu});
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await startTheCarol(page);
  await sleep(3000);
  const root = browser.process().pid;
  const before = threadTicks(root), start = await status(page), startedAt = process.hrtime.bigint();
  await sleep(options.seconds * 1000);
  const after = threadTicks(root), end = await status(page);
  const seconds = Number(process.hrtime.bigint() - startedAt) / 1e9;
  if (end.effect < 0 || end.order * 64 + end.row <= start.order * 64 + start.row)
    throw new Error(`the carol did not play through the span (${JSON.stringify(start)} to ${JSON.stringify(end)})`);
  const percent = ticks => 100 * ticks / TICKS_PER_SECOND / seconds;
  const perThread = [], perProcess = new Map();
  let total = 0;
  for (const [key, now] of after) {
    const spent = now.ticks - (before.has(key) ? before.get(key).ticks : 0);
    if (spent <= 0) continue;
    perThread.push({...now, spent});
    perProcess.set(now.kind, (perProcess.get(now.kind) || 0) + spent);
    total += spent;
  }
  console.log(`${seconds.toFixed(1)} s of the carol, order ${start.order} row ${start.row} to ` +
              `order ${end.order} row ${end.row}; percent of one core:`);
  for (const t of perThread.sort((a, b) => b.spent - a.spent))
    console.log(`  ${percent(t.spent).toFixed(1).padStart(5)}  ${t.kind}: ${t.thread}`);
  for (const [kind, spent] of [...perProcess].sort((a, b) => b[1] - a[1]))
    console.log(`  ${percent(spent).toFixed(1).padStart(5)}  ${kind} in all`);
  console.log(`  ${percent(total).toFixed(1).padStart(5)}  all of Chromium`);
} finally {
  await browser.close();
  server.close();
}
