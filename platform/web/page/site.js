// The site's files as the build listed them (site.json, with their sizes),
// fetched with a count of the bytes read, so the page can show how far the
// loading has come. What the device screen needs comes first; the music
// (the worklet and the four modules) after it is up, one file after the
// other, unless the demo needs one of them sooner.
'use strict';

const xmasSite = {
  sizes: new Map(),    // path -> bytes, from site.json
  read: new Map(),     // path -> bytes read so far
  fetches: new Map(),  // path -> a promise of the file's bytes, null when it cannot be had
  done: new Set(),     // paths whose fetch has ended, well or not
  waiters: new Map(),  // path -> the resolutions of whenFetched's promises
  later: [],           // the paths still to fetch in the background, in order
  backgroundStarted: false,
  onProgress: () => {},

  async list() {
    let list;
    try {
      const response = await fetch('site.json');
      if (!response.ok) throw new Error(`site.json: HTTP ${response.status}`);
      list = await response.json();
    } catch (error) {
      throw new Error(error instanceof SyntaxError ? 'site.json is not valid JSON' : describe(error, 'site.json'));
    }
    if (!list || !Array.isArray(list.files) ||
        !list.files.every(f => f && typeof f.path === 'string' && Number.isFinite(f.size)))
      throw new Error('site.json is not the list of the site’s files');
    for (const file of list.files) this.sizes.set(file.path, file.size);
    return list;
  },

  // The data files the demo reads from its DOS directory, by name.
  dataFiles() {
    return [...this.sizes.keys()].filter(path => path.startsWith('data/')).map(path => path.slice(5));
  },

  // The file's bytes (an ArrayBuffer): fetched now unless it already is.
  // `required` files reject with a message; others give null when missing.
  file(path, required) {
    if (!this.fetches.has(path)) {
      this.later = this.later.filter(p => p !== path);
      const fetched = this.fetchCounting(path);
      fetched.catch(() => {});  // a missing file is for its user to report
      this.fetches.set(path, fetched);
    }
    const fetched = this.fetches.get(path);
    return required ? fetched : fetched.catch(() => null);
  },

  has(path) { return this.done.has(path); },

  // The file's bytes once whoever fetches it has them (null when it could
  // not be had), without starting its fetch.
  whenFetched(path) {
    if (this.done.has(path)) return this.fetches.get(path).catch(() => null);
    return new Promise(resolve => {
      if (!this.waiters.has(path)) this.waiters.set(path, []);
      this.waiters.get(path).push(resolve);
    });
  },

  async fetchCounting(path) {
    this.read.set(path, 0);
    try {
      const response = await fetch(path.split('/').map(encodeURIComponent).join('/'));
      if (!response.ok)
        throw new Error(response.status === 404 ? `${path} is missing from the site (HTTP 404)`
                                                : `${path}: HTTP ${response.status}`);
      const reader = response.body.getReader();
      const chunks = [];
      let length = 0;
      for (;;) {
        const {done, value} = await reader.read();
        if (done) break;
        chunks.push(value);
        length += value.length;
        this.read.set(path, length);
        this.onProgress();
      }
      const bytes = new Uint8Array(length);
      for (let i = 0, at = 0; i < chunks.length; at += chunks[i].length, ++i) bytes.set(chunks[i], at);
      this.ended(path, bytes.buffer);
      return bytes.buffer;
    } catch (error) {
      this.ended(path, null);
      throw new Error(describe(error, path));
    }
  },
  ended(path, bytes) {
    this.done.add(path);
    for (const resolve of this.waiters.get(path) || []) resolve(bytes);
    this.waiters.delete(path);
    this.onProgress();
    // The next background file, once this one's promise has settled.
    setTimeout(() => this.fetchNext());
  },

  // The files kept for later, fetched one at a time from now on.
  startBackground(paths) {
    if (this.backgroundStarted) return;
    this.backgroundStarted = true;
    this.later = paths.filter(path => !this.fetches.has(path));
    this.fetchNext();
  },
  fetchNext() {
    if (!this.backgroundStarted || [...this.fetches.keys()].some(path => !this.done.has(path))) return;
    this.later = this.later.filter(path => !this.fetches.has(path));
    if (this.later.length) this.file(this.later[0]);
  },

  // How much of these files has arrived, from 0 to 1.
  fraction(paths) {
    let total = 0, read = 0;
    for (const path of paths) {
      const size = this.sizes.get(path) || 0;
      total += size;
      read += this.done.has(path) ? size : Math.min(size, this.read.get(path) || 0);
    }
    return total ? read / total : 1;
  },
};

// A failed fetch in words.
function describe(error, path) {
  if (error instanceof TypeError) return `${path} could not be fetched (the network failed)`;
  return error.message || String(error);
}
