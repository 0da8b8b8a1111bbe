// The results-entry grid in Debian's Chromium, headless, through
// playwright-core:
//
//   node grid.mjs BASE_URL
//
// BASE_URL serves the grid meet of tests/http/test_grid_entry.py.  Types
// into cells as an official would and checks what is posted and what the
// cells show after the answer.  Exits 0 when every check holds; any page
// error or alert fails it.
import { openGrid } from './gridpage.mjs';
import { openPage, runScenario } from './launch.mjs';

const E1 = 1, E2 = 2, HJ = 5;

const failures = [];
function check(bOk, sWhat) {
    if (!bOk) failures.push(sWhat);
}

function fields(body) {
    const out = {};
    for (const pair of body.split('&')) {
        const at = pair.indexOf('=');
        if (at > 0) out[pair.substring(0, at)] = pair.substring(at + 1);
    }
    return out;
}

async function grid(browser) {
    const base = process.argv[2];
    const posts = [];
    const page = await openPage(browser);
    page.on('request', (r) => { if (r.url().includes('enterResultsSubmit.json')) posts.push(r.postData() || ''); });
    const open = (query, drawnCell) => openGrid(page, base, query, drawnCell);
    // Presses keys in the open cell; the last one leaves it, and the
    // answer of the one post is awaited.
    async function typeAndLeave(keys, leave) {
        const before = posts.length;
        for (const k of keys) await page.keyboard.press(k);
        const answered = page.waitForResponse((r) => r.url().includes('enterResultsSubmit.json'));
        await page.keyboard.press(leave);
        await answered;
        await page.waitForTimeout(100);
        return posts.slice(before);
    }
    const cell = async (id) => page.evaluate((i) => {
        const o = document.getElementById(i);
        return { text: o.textContent, cls: o.className };
    }, id);

    // A final time on the 100 m: typed digits are read from the right.
    await open('eventid=' + E2 + '&roundid=0', 'final21');
    await page.click('#final21');
    let sent = await typeAndLeave(['1', '2', '3', '4'], 'Tab');
    check(sent.length === 1, 'one post for the time, got ' + JSON.stringify(sent));
    let f = fields(sent[0] || '');
    check(f.mark === '12%2E34' && f.id === '21' && f.col === '-1' && f.type === '3',
          'time post ' + sent[0]);
    check(f.eventid === String(E2) && f.heat === '0' && f.sort === '1', 'update string ' + sent[0]);
    let c = await cell('final21');
    check(c.text === '12.34', 'time cell reads ' + c.text);
    check(!c.cls.includes(' auto') && c.cls.includes(' time'), 'typed time class ' + c.cls);
    // The Tab opened the next runner's final cell.
    check(await page.evaluate(() => iCurRow === 2 && iCurCol === -1), 'Tab moved to the next final');

    // Clearing it posts an empty mark and makes it automatic again.
    await page.click('#final21');
    sent = await typeAndLeave(['Backspace'], 'Tab');
    check(sent.length === 1 && sent[0].startsWith('mark=&precision='), 'clearing post ' + sent[0]);
    c = await cell('final21');
    check(c.cls.includes(' auto'), 'cleared class ' + c.cls);

    // Space raises a time's precision to 3.
    await page.click('#final23');
    // The last cell of the heat: Enter stores the value and the cell stays
    // open; so does Tab, and a later Esc keeps what was stored.
    sent = await typeAndLeave(['Space', '1', '2', '3', '4', '5'], 'Enter');
    f = fields(sent[0] || '');
    check(sent.length === 1 && f.mark === '12%2E345' && f.precision === '3' && f.id === '23',
          'Enter on the last cell posts ' + JSON.stringify(sent));
    c = await cell('final23');
    check(c.text === '12.345', 'three digits ' + c.text);
    check(await page.evaluate(() => iCurRow === 3 && iCurCol === -1), 'Enter on the last cell stays there');
    sent = await typeAndLeave(['1', '2', '4', '5', '6'], 'Tab');
    f = fields(sent[0] || '');
    check(sent.length === 1 && f.mark === '12%2E456' && f.id === '23', 'Tab on the last cell posts ' + JSON.stringify(sent));
    check(await page.evaluate(() => iCurRow === 3 && iCurCol === -1), 'Tab on the last cell stays there');
    await page.keyboard.press('Escape');
    c = await cell('final23');
    check(c.text === '12.456', 'Esc keeps the stored time ' + c.text);
    // Shift+Tab leaves backwards.
    await page.click('#final23');
    await page.keyboard.press('Shift+Tab');
    check(await page.evaluate(() => iCurRow === 2 && iCurCol === -1), 'Shift+Tab went back a final');

    // The heat wind: a 0 first only sets the sign.
    await page.click('#wind0');
    sent = await typeAndLeave(['0', '1', '5'], 'Enter');
    f = fields(sent[0] || '');
    check(f.mark === '%2B1%2E5' && f.col === '-1' && f.type === '5' && f.id === '0', 'wind post ' + sent[0]);
    c = await cell('wind0');
    // Winds keep their source word: the answer draws them automatic.
    check(c.text === '+1.5' && c.cls === 'editable wind auto', 'wind cell ' + JSON.stringify(c));
    await page.keyboard.press('Escape');

    // An English attempt: feet-inches.quarter, shown with the fraction.
    await open('eventid=' + E1 + '&roundid=0&view=1', 'id12col1');
    await page.click('#id12col1');
    sent = await typeAndLeave(['1', '7', '-', '1', '.', '2'], 'Tab');
    f = fields(sent[0] || '');
    check(sent.length === 1 && f.mark === '17%2D1%2E2' && f.col === '1' && f.type === '1' && f.id === '12',
          'English post ' + sent[0]);
    c = await cell('id12col1');
    check(c.text === '17\'1\u00BD"', 'English cell reads ' + c.text);
    await page.keyboard.press('Escape');

    // A field card's signs in distance cells: X a foul, "-" a pass, each
    // kept as its word.
    for (const [id, key, word] of [['id12col0', 'x', 'FOUL'], ['id13col0', '-', 'PASS']]) {
        await page.click('#' + id);
        sent = await typeAndLeave([key], 'Tab');
        f = fields(sent[0] || '');
        check(sent.length === 1 && f.mark === word && f.type === '1', key + ' posts ' + JSON.stringify(sent));
        c = await cell(id);
        check(c.text === word, id + ' reads ' + c.text);
        await page.keyboard.press('Escape');
    }

    // Heights: a third miss in a row moves down to the next athlete while
    // that line is empty, at the same height; on the flight's last athlete
    // it moves on to the next height.
    await open('eventid=' + HJ + '&roundid=0', 'final12');
    await page.click('#id12col0');
    sent = await typeAndLeave(['x', 'x'], 'x');
    f = fields(sent[0] || '');
    check(sent.length === 1 && f.mark === 'xxx' && f.type === '4' && f.col === '0' && f.id === '12',
          'height post ' + sent[0]);
    check(await page.evaluate(() => iCurRow === 1 && iCurCol === 0), 'three misses moved down a line');
    sent = await typeAndLeave(['x', 'x'], 'x');
    f = fields(sent[0] || '');
    check(sent.length === 1 && f.mark === 'xxx' && f.col === '0' && f.id === '14', 'last athlete post ' + sent[0]);
    check(await page.evaluate(() => iCurRow === 1 && iCurCol === 1), 'the last athlete moved on to the next height');
    c = await cell('id14col0');
    check(c.text.replace(/\s/g, '') === 'x|x|x', 'height cell reads ' + c.text);
    await page.keyboard.press('Escape');
    check(posts.length === 10, 'posts in all: ' + posts.length);
    for (const e of page.lorvaneErrors) failures.push(e);
    if (failures.length) throw new Error(failures.join('\n'));
    return { posts: posts };
}

runScenario('grid', grid);
