// What a net page shows, read from its DOM inside the browser.
//
// inspectPage runs in the page (it is handed to page.evaluate, so it uses
// nothing from outside its own body). It returns the problems it finds in
// the page's structure, the references that the caller resolves against the
// page folder, and a few counts for the report.

function inspectPage() {
  const problems = [];
  const byId = (id) => document.getElementById(id);

  // Elements a page is made of. Anything else, such as <b> or <script>, can
  // only come from unit data that reached the page unescaped.
  const allowed = new Set([
    'HTML',
    'HEAD',
    'META',
    'LINK',
    'TITLE',
    'BODY',
    'DIV',
    'H1',
    'H3',
    'BR',
    'HR',
    'TABLE',
    'TBODY',
    'TR',
    'TH',
    'TD',
    'A',
    'IMG',
  ]);
  const textOnly = new Set(['TITLE', 'H1', 'H3', 'TH', 'TD']);
  for (const el of document.querySelectorAll('*')) {
    if (!allowed.has(el.tagName)) {
      problems.push(
          `unexpected element <${el.tagName.toLowerCase()}> holding ` +
          `"${el.textContent}" (markup from data not escaped?)`);
    } else if (textOnly.has(el.tagName) && el.children.length > 0) {
      problems.push(`<${el.tagName.toLowerCase()}> "${el.textContent}" holds elements`);
    }
    for (const attr of el.attributes) {
      if (attr.name.startsWith('on')) {
        problems.push(`element <${el.tagName.toLowerCase()}> has an event handler ${attr.name}`);
      }
    }
  }

  if (document.characterSet !== 'UTF-8') {
    problems.push(`character set is ${document.characterSet}, not UTF-8`);
  }

  // Layout blocks: header, inner (main column, side menu, clearing block)
  // and footer inside the wrap block.
  const wrap = byId('wrap');
  const inner = byId('inner');
  const parents = [
    ['header', wrap],
    ['inner', wrap],
    ['footer', wrap],
    ['mainWrap', inner],
    ['sideWrap', inner],
  ];
  if (!wrap) problems.push('no block with id "wrap"');
  for (const [id, parent] of parents) {
    const el = byId(id);
    if (!el)
      problems.push(`no block with id "${id}"`);
    else if (parent && el.parentElement !== parent) {
      problems.push(`block "${id}" is not inside "${parent.id}"`);
    }
  }
  if (inner && !inner.querySelector(':scope > div.clear')) {
    problems.push('no block of class "clear" inside "inner"');
  }
  const side = byId('sideWrap');
  if (side && getComputedStyle(side).cssFloat !== 'right') {
    problems.push('the style sheet is not applied (the side menu does not float right)');
  }

  // Title: the net's name, as text in the title and the first heading.
  const title = document.title;
  const h1 = document.querySelector('#header h1');
  if (!title) problems.push('no title');
  if (!h1)
    problems.push('no heading in the header block');
  else if (h1.textContent.replace(/\s+/g, ' ').trim() !== title) {
    problems.push(`heading "${h1.textContent}" differs from the title "${title}"`);
  }

  const main = byId('mainWrap');
  const tables = main ? inspectTables(main, problems) : [];
  const rows = main ? inspectTree(main, problems) : 0;
  const sideLinks = side ? inspectSideMenu(side, problems) : 0;

  const images = [...document.images].map((img) => ({
                                            ref: img.getAttribute('src'),
                                            url: img.src,
                                            loaded: img.complete && img.naturalWidth > 0,
                                            width: img.naturalWidth,
                                            height: img.naturalHeight,
                                          }));
  const sheets = [...document.querySelectorAll('link')]
                     .filter((link) => /stylesheet/i.test(link.rel))
                     .map((link) => ({ref: link.getAttribute('href'), url: link.href}));
  if (sheets.length === 0) problems.push('no style sheet');
  const links = [...document.querySelectorAll('a')].map((a) => ({
                                                          ref: a.getAttribute('href'),
                                                          url: a.href,
                                                        }));
  return {problems, title, images, sheets, links, counts: {tables, rows, sideLinks}};

  // The status and the detail table, each after its heading, with the
  // header row "Category", "Name" and rows of one category and one value.
  function inspectTables(main, problems) {
    const headings = ['【 結果 】', '【 デバイス詳細 】'];
    const tables = [...main.querySelectorAll(':scope > table')];
    if (tables.length !== 2) {
      problems.push(`${tables.length} tables in the main column, not 2 (status and detail)`);
      return tables.map(() => 0);
    }
    const titles = [...main.querySelectorAll(':scope > h3')].map((h) => h.textContent);
    return tables.map((table, i) => {
      if (titles[i] !== headings[i]) {
        problems.push(`table ${i + 1} has the heading "${titles[i]}", not "${headings[i]}"`);
      }
      const [header, ...data] = table.rows;
      const captions = header ? [...header.cells].map((c) => c.textContent).join(',') : '';
      if (captions !== 'Category,Name') {
        problems.push(`table ${i + 1} has the header row "${captions}"`);
      }
      for (const row of data) {
        const [th, td] = row.cells;
        const ok = row.cells.length === 2 && th.tagName === 'TH' && td.tagName === 'TD' &&
            ['OK', 'NG', 'NON', 'Warning', 'NORM'].includes(td.className);
        if (!ok) problems.push(`table ${i + 1} has a malformed row "${row.textContent}"`);
      }
      if (i === 1 && !data.some((row) => row.cells[0].textContent === 'KEY')) {
        problems.push('the detail table has no "KEY" row');
      }
      return data.length;
    });
  }

  // Path tree: one block of 25 pixels per row, holding absolutely placed
  // icons (a link around one image) and labels.
  function inspectTree(main, problems) {
    const rows = [...main.querySelectorAll(':scope > div')].filter(
        (div) => div.style.position === 'relative');
    rows.forEach((row, i) => {
      const height = row.getBoundingClientRect().height;
      if (height !== 25) problems.push(`tree row ${i + 1} is ${height} pixels high, not 25`);
      const pieces = [...row.children];
      if (pieces.some((el) => el.tagName !== 'DIV' || el.style.position !== 'absolute')) {
        problems.push(`tree row ${i + 1} holds a piece that is not an absolutely placed block`);
      }
      const icons = pieces.filter((el) => el.querySelector('a'));
      if (icons.length === 0) problems.push(`tree row ${i + 1} has no icon`);
      for (const icon of icons) {
        const a = icon.firstElementChild;
        if (icon.children.length !== 1 || a.tagName !== 'A' || a.children.length !== 1 ||
            a.firstElementChild.tagName !== 'IMG') {
          problems.push(`tree row ${i + 1} has an icon that is not a link around one image`);
        }
      }
    });
    inspectLabels(rows, problems);
    return rows.length;
  }

  // The tree's labels (pin numbers, references, "[OPEN]" marks) must not run
  // into each other within a row or into those of the next row, and must let
  // the pointer through to the icon links under them, whose hover titles
  // name the units.
  function inspectLabels(rows, problems) {
    const labels = rows.map(
        (row) => [...row.children]
                     .filter((el) => el.matches('.TREE_PIN, .TREE_REF'))
                     .map((el) => ({el, box: el.getBoundingClientRect()}))
                     .filter((label) => label.box.width > 0));
    const meet = (a, b) =>
        a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    labels.forEach((row, i) => {
      const near = [...row, ...(labels[i + 1] || [])];
      row.forEach((label, a) => {
        for (const other of near.slice(a + 1)) {
          if (meet(label.box, other.box)) {
            problems.push(
                `tree row ${i + 1}: label "${label.el.textContent}" runs into ` +
                `"${other.el.textContent}"`);
          }
        }
        label.el.scrollIntoView({block: 'center', inline: 'center'});
        const box = label.el.getBoundingClientRect();
        const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        if (hit && hit.closest('.TREE_PIN, .TREE_REF')) {
          problems.push(
              `tree row ${i + 1}: label "${hit.textContent}" takes the pointer ` +
              `from the icon under it`);
        }
      });
    });
  }

  // Side menu: links to the top pages and to every part's page, as text.
  function inspectSideMenu(side, problems) {
    const links = [...side.querySelectorAll('a')];
    const texts = links.map((a) => a.textContent);
    for (const text of ['ResultTop', 'DeviceTop']) {
      if (!texts.includes(text)) problems.push(`the side menu has no link "${text}"`);
    }
    for (const a of links) {
      if (a.children.length > 0) problems.push(`side menu link "${a.textContent}" holds elements`);
    }
    return links.length;
  }
}

module.exports = {inspectPage};
