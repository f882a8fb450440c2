// Paths as bytes. Linux names files by bytes, which need not be UTF-8, and
// Chromium opens a file: URL by decoding its percent escapes into bytes. The
// check holds every path as a byte string (one character per byte, as
// 'latin1' decodes them), so that a page is loaded by its own name and a
// link's target is compared with the files byte for byte, as the browser and
// the file system compare them.

// The bytes of a byte string, for the fs functions.
function bytesOf(bytePath) {
  return Buffer.from(bytePath, 'latin1');
}

// A byte string as text for messages: UTF-8, with U+FFFD for a byte that is
// not.
function shown(bytePath) {
  return bytesOf(bytePath).toString('utf8');
}

// The file: URL of an absolute byte path: every byte but letters, digits and
// / - . _ ~ percent-encoded.
function urlOfFile(bytePath) {
  let url = 'file://';
  for (const byte of bytesOf(bytePath)) {
    const c = String.fromCharCode(byte);
    url += /[A-Za-z0-9/\-._~]/.test(c) ? c : `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
  }
  return url;
}

// The byte path of the file that a file: URL names, as Chromium opens it:
// the URL's path with its percent escapes decoded into bytes. Null for a URL
// of another scheme.
function fileOfUrl(url) {
  const parsed = new URL(url);
  if (parsed.protocol !== 'file:') return null;
  return parsed.pathname.replace(
      /%([0-9A-Fa-f]{2})/g, (escape, hex) => String.fromCharCode(parseInt(hex, 16)));
}

module.exports = {bytesOf, shown, urlOfFile, fileOfUrl};
