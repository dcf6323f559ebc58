// The last step of the site's build, over the files already in it:
// - layout.json: where the device lines and the menu entries are on the
//   screen, from the picture tool's own layout of the pictures it drew;
// - site.json: every file with its size, for the page's progress bar and
//   the offline cache, and the build's version (a hash of the contents);
// - sw.js: the service worker, stamped with that version, so a new build
//   replaces the cache of the last one;
// - NAME.gz beside each file that compresses, for a server that sends
//   precompressed files (serve.mjs).
//
//   node finish_site.mjs SITE PICTURE_LAYOUT SERVICE_WORKER
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [site, layoutFile, workerFile] = process.argv.slice(2);
if (!workerFile) {
  console.error('usage: node finish_site.mjs SITE PICTURE_LAYOUT SERVICE_WORKER');
  process.exit(2);
}

// The layout's lines: picture, kind, number, text, x0 y0 x1 y1 (inclusive).
// All menu pictures place their entries alike; the first one stands for them.
function screenLayout() {
  const boxes = (picture, kind) => fs.readFileSync(layoutFile, 'utf8').split('\n')
    .filter(line => !line.startsWith('#')).map(line => line.split('\t'))
    .filter(fields => fields[0] === picture && fields[1] === kind)
    .map(fields => ({number: Number(fields[2]), box: fields[4].split(' ').map(Number)}))
    .sort((a, b) => a.number - b.number);
  const layout = {device: boxes('sndcard', 'device'), menu: boxes('menu001', 'menu')};
  if (layout.device.length !== 6 || layout.menu.length !== 4)
    throw new Error(`${layoutFile} does not place six device lines and four menu entries`);
  return layout;
}

function siteFiles(dir, prefix = '') {
  return fs.readdirSync(dir, {withFileTypes: true}).flatMap(entry => {
    const name = prefix + entry.name;
    if (entry.isDirectory()) return siteFiles(path.join(dir, entry.name), name + '/');
    return name.endsWith('.gz') || name === 'site.json' || name === 'sw.js' ? [] : [name];
  }).sort();
}

for (const name of siteFiles(site).filter(name => name.endsWith('.gz'))) fs.rmSync(path.join(site, name));
fs.writeFileSync(path.join(site, 'layout.json'), JSON.stringify(screenLayout()) + '\n');

const names = siteFiles(site);
const hash = crypto.createHash('sha256');
const files = names.map(name => {
  const bytes = fs.readFileSync(path.join(site, name));
  hash.update(name + '\0').update(bytes);
  return {path: name, size: bytes.length};
});
const version = hash.digest('hex').slice(0, 16);
fs.writeFileSync(path.join(site, 'site.json'), JSON.stringify({version, files}) + '\n');
fs.writeFileSync(path.join(site, 'sw.js'), fs.readFileSync(workerFile, 'utf8').replace('@SITE_VERSION@', version));

// Only where it saves a tenth or more: pictures that are already
// compressed are sent as they are.
for (const name of [...names, 'site.json', 'sw.js']) {
  const file = path.join(site, name);
  const bytes = fs.readFileSync(file);
  const packed = zlib.gzipSync(bytes, {level: 9});
  if (packed.length < 0.9 * bytes.length) fs.writeFileSync(file + '.gz', packed);
}
