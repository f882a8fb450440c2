// Opens every net page of a folder in headless Chromium and checks that it
// loads, that its DOM holds the page's blocks, both property tables, the
// path tree and the side menu, that no text from the data became markup,
// that the tree's labels neither run into each other nor take the pointer
// from the icons, and that every icon and style sheet it refers to is a
// file inside the folder. Optionally saves a screenshot of the page with
// the largest tree.
//
// Pages are loaded by their file names' bytes, and links are followed to the
// bytes they name (byte_paths.js): a name that is not UTF-8 loads, but a link
// to it in a page read as UTF-8 leads nowhere, as in a browser.
//
//   node check_pages.js PAGES_FOLDER [SCREENSHOT.png]
//
// One line per page on standard output ("ok ..."), one line per problem on
// standard error ("FAIL page: problem"). Exit code 0 when every page
// passes, 1 when one fails or the pages cannot be checked, 2 for a wrong
// command line. QM_CHROMIUM names the browser (default /usr/bin/chromium).

const fs = require('fs');
const path = require('path');
const {chromium} = require('playwright-core');
const {bytesOf, shown, urlOfFile, fileOfUrl} = require('./byte_paths');
const {inspectPage} = require('./inspect_page');

const CHROMIUM = process.env.QM_CHROMIUM || '/usr/bin/chromium';
const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Where a reference of a page leads: a file inside the folder, or a problem.
// Paths are byte strings.
function resolveReference(folder, ref, url) {
  const file = fileOfUrl(url);
  if (file === null) return {problem: `"${ref}" points outside the folder (${url})`};
  const relative = path.relative(folder, file);
  if (relative.startsWith('..') || path.isAbsolute(relative)) {
    return {problem: `"${ref}" points outside the folder (${shown(relative)})`};
  }
  if (!fs.existsSync(bytesOf(file))) return {problem: `"${ref}" is missing (${shown(relative)})`};
  const real = fs.realpathSync(bytesOf(file), {encoding: 'buffer'}).toString('latin1');
  if (path.relative(folder, real).startsWith('..')) {
    return {problem: `"${ref}" leads outside the folder through a link (${shown(relative)})`};
  }
  return {file, relative: shown(relative)};
}

// A size that an icon's name gives: "A_net_ue_sita_40x25.bmp" is 40 x 25.
function sizeInName(file) {
  const match = /_(\d+)x(\d+)(_|\.)/.exec(path.basename(file));
  return match ? {width: Number(match[1]), height: Number(match[2])} : null;
}

function checkResources(folder, facts) {
  const problems = [];
  for (const sheet of facts.sheets) {
    const found = resolveReference(folder, sheet.ref, sheet.url);
    if (found.problem) problems.push(`style sheet ${found.problem}`);
  }
  for (const image of facts.images) {
    const found = resolveReference(folder, image.ref, image.url);
    if (found.problem) {
      problems.push(`icon ${found.problem}`);
    } else if (!image.loaded) {
      problems.push(`icon "${image.ref}" cannot be shown (${found.relative} is no image)`);
    } else {
      const size = sizeInName(found.file);
      if (size && (size.width !== image.width || size.height !== image.height)) {
        problems.push(
            `icon "${image.ref}" is ${image.width}x${image.height}, ` +
            `its name says ${size.width}x${size.height}`);
      }
    }
  }
  // Links to other net pages must find them; links elsewhere (the top pages,
  // pages of parts) lead to files that this program does not write.
  for (const link of facts.links) {
    if (!/\/EachDevice_[^/]*\.html$/.test(link.url)) continue;
    const found = resolveReference(folder, link.ref, link.url);
    if (found.problem) problems.push(`link to a net page ${found.problem}`);
  }
  return problems;
}

async function checkPage(page, folder, name) {
  const network = [];
  const onRequest = (request) => {
    if (!request.url().startsWith('file:')) network.push(request.url());
  };
  page.on('request', onRequest);
  try {
    await page.goto(urlOfFile(path.join(folder, name)), {waitUntil: 'load'});
    const facts = await page.evaluate(inspectPage);
    const problems = [...facts.problems, ...checkResources(folder, facts)];
    for (const url of network) problems.push(`asks the network for ${url}`);
    return {name, facts, problems: [...new Set(problems)]};
  } catch (error) {
    return {name, facts: null, problems: [`does not load: ${error.message.split('\n')[0]}`]};
  } finally {
    page.off('request', onRequest);
  }
}

function report(result) {
  if (result.problems.length === 0) {
    const {title, counts} = result.facts;
    console.log(
        `ok   ${shown(result.name)}: "${title}", table rows ${counts.tables.join('+')}, ` +
        `${counts.rows} tree rows, ${counts.sideLinks} side menu links`);
  }
  for (const problem of result.problems) {
    console.error(`FAIL ${shown(result.name)}: ${problem}`);
  }
}

async function screenshot(page, folder, results, file) {
  const loaded = results.filter((r) => r.facts);
  if (loaded.length === 0) return;
  const largest = loaded.reduce((a, b) => (b.facts.counts.rows > a.facts.counts.rows ? b : a));
  await page.goto(urlOfFile(path.join(folder, largest.name)), {waitUntil: 'load'});
  await page.screenshot({path: file, fullPage: true});
  console.log(`screenshot of ${shown(largest.name)}: ${file}`);
}

async function main(argv) {
  if (argv.length < 1 || argv.length > 2) {
    console.error('usage: check_pages.js PAGES_FOLDER [SCREENSHOT.png]');
    return 2;
  }
  if (!fs.existsSync(argv[0]) || !fs.statSync(argv[0]).isDirectory()) {
    console.error(`FAIL ${argv[0]}: no such folder`);
    return 1;
  }
  const folder = fs.realpathSync(argv[0], {encoding: 'buffer'}).toString('latin1');
  const names = fs.readdirSync(bytesOf(folder), {encoding: 'buffer'})
                    .map((name) => name.toString('latin1'))
                    .filter((name) => name.endsWith('.html'))
                    .sort();
  if (names.length === 0) {
    console.error(`FAIL ${argv[0]}: holds no pages`);
    return 1;
  }
  if (!fs.existsSync(CHROMIUM)) {
    console.error(`FAIL: no browser at ${CHROMIUM} (tools/install-browser-deps.sh installs it)`);
    return 1;
  }
  const browser = await chromium.launch({executablePath: CHROMIUM, args: CHROMIUM_FLAGS});
  try {
    const newPage = () => browser.newPage({viewport: {width: 1280, height: 900}});
    let page = await newPage();
    const results = [];
    for (const name of names) {
      const result = await checkPage(page, folder, name);
      results.push(result);
      if (!result.facts) {
        // The tab is left on an error page, whose navigation would cut into
        // the next page's load: the next page gets a new tab.
        await page.close();
        page = await newPage();
      }
    }
    results.forEach(report);
    if (argv[1]) await screenshot(page, folder, results, argv[1]);
    const failed = results.filter((r) => r.problems.length > 0).length;
    const checked = `Checked ${names.length} page${names.length === 1 ? '' : 's'}`;
    console.log(failed === 0 ? `${checked}: all pass.` : `${checked}: ${failed} fail.`);
    return failed === 0 ? 0 : 1;
  } finally {
    await browser.close();
  }
}

main(process.argv.slice(2)).then((code) => process.exit(code), (error) => {
  console.error(`FAIL: ${error.message}`);
  process.exit(1);
});
