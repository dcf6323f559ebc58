// A static server for the site, as a real host serves one: a file's
// precompressed NAME.gz when the browser takes gzip, an ETag, and
// "no-cache" so that every use checks for a new build (a 304 costs a few
// bytes). Used by ./run web and by the browser tests, which may hold a
// file back (`hold`: a function of the path giving a promise to wait for).
//
//   node serve.mjs SITE [PORT]     (serves on 127.0.0.1 until Ctrl+C)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
               '.json': 'application/json', '.wasm': 'application/wasm', '.png': 'image/png',
               '.webmanifest': 'application/manifest+json'};

function isFile(file) {
  try {
    return fs.statSync(file).isFile();
  } catch {
    return false;
  }
}

export function serve(root, {port = 0, hold = () => null} = {}) {
  root = path.resolve(root);
  const server = http.createServer(async (request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !isFile(file)) {
      response.writeHead(404).end();
      return;
    }
    await hold(name);
    const gzip = /\bgzip\b/.test(request.headers['accept-encoding'] || '') && isFile(file + '.gz');
    const sent = gzip ? file + '.gz' : file;
    const stat = fs.statSync(sent);
    const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${gzip ? '-gz' : ''}"`;
    const headers = {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                     'Cache-Control': 'no-cache', ETag: etag, Vary: 'Accept-Encoding'};
    if (request.headers['if-none-match'] === etag) {
      response.writeHead(304, headers).end();
      return;
    }
    if (gzip) headers['Content-Encoding'] = 'gzip';
    headers['Content-Length'] = stat.size;
    response.writeHead(200, headers);
    if (request.method === 'HEAD') response.end();
    else fs.createReadStream(sent).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [site, port = '8000'] = process.argv.slice(2);
  if (!site || !isFile(path.join(site, 'index.html'))) {
    console.error('usage: node serve.mjs SITE [PORT]   (SITE: a folder with the built index.html)');
    process.exit(2);
  }
  serve(site, {port: Number(port)}).then(server => {
    console.log(`The demo is at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops the server)`);
  }, error => {
    console.error(`cannot serve on port ${port}: ${error.message}`);
    process.exit(1);
  });
}
