// What the browser test and the CPU measurement share: Debian's Chromium,
// headless, with a fresh profile and nothing that talks to the network on
// its own. The site is served by ../serve.mjs, as ./run web serves it.
import {createRequire} from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export function loadPuppeteer(nodeModules) {
  return createRequire(path.join(path.resolve(nodeModules), 'x.js'))('puppeteer-core');
}

export const BROWSER_FLAGS = ['--disable-quic', '--no-first-run', '--disable-background-networking',
                              '--disable-component-update', '--disable-sync',
                              '--autoplay-policy=no-user-gesture-required'];

// Without a GPU here, --disable-gpu keeps Chromium on software compositing
// rather than an emulated GPU; `gpu` false passes it. The browser's profile
// folder is removed when it is closed.
export async function launch(puppeteer, chromium, {gpu = false} = {}) {
  const args = [...BROWSER_FLAGS, ...(gpu ? [] : ['--disable-gpu'])];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'xmas-web-chromium-'));
  const removeProfile = () => fs.rmSync(profile, {recursive: true, force: true});
  let browser;
  try {
    browser = await puppeteer.launch({executablePath: chromium, headless: true, args, userDataDir: profile});
  } catch (error) {
    removeProfile();
    throw error;
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      removeProfile();
    }
  };
  return browser;
}
