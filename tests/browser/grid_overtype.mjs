// Correcting marks in the results-entry grid, in Debian's Chromium, headless,
// through playwright-core:
//
//   node grid_overtype.mjs BASE_URL
//
// BASE_URL serves the grid meet of tests/http/test_grid_entry.py.  A cell
// that holds a mark opens with its text selected; what is typed then
// replaces it, as in any text box, and the new mark is what the program
// stores.  A full cell that refuses a key says so.  Exits 0 when every check
// holds; any page error or alert fails it.
import { openGrid } from './gridpage.mjs';
import { openPage, runScenario } from './launch.mjs';

const E1 = 1, E2 = 2, HJ = 5;

const failures = [];
function check(bOk, sWhat) {
    if (!bOk) failures.push(sWhat);
}

async function overtype(browser) {
    const base = process.argv[2];
    const page = await openPage(browser);

    const open = (query, drawnCell) => openGrid(page, base, query, drawnCell);
    // Every cell the page posts, recorded as the page sends it, so that a
    // key that posts nothing is seen at once rather than waited for.
    await page.addInitScript(() => {
        window.lorvanePosts = [];
        const open = XMLHttpRequest.prototype.open;
        const send = XMLHttpRequest.prototype.send;
        XMLHttpRequest.prototype.open = function (sMethod, sUrl) {
            this.lorvaneUrl = String(sUrl);
            return open.apply(this, arguments);
        };
        XMLHttpRequest.prototype.send = function (body) {
            if (this.lorvaneUrl.includes('enterResultsSubmit.json')) window.lorvanePosts.push(String(body));
            return send.apply(this, arguments);
        };
    });
    // Opens a cell, presses the keys and leaves it (the leaving key opens
    // the next cell, which Escape closes again); returns the mark posted,
    // or null when leaving posted nothing.
    async function enter(cellId, keys, leave = 'Tab') {
        await page.click('#' + cellId);
        for (const k of keys) await page.keyboard.press(k);
        const nBefore = await page.evaluate(() => window.lorvanePosts.length);
        const answered = page.waitForResponse((r) => r.url().includes('enterResultsSubmit.json'));
        answered.catch(() => {});
        await page.keyboard.press(leave);
        const aSent = await page.evaluate((n) => window.lorvanePosts.slice(n), nBefore);
        if (aSent.length === 1) await answered;
        await page.keyboard.press('Escape');
        if (aSent.length !== 1) return null;
        return decodeURIComponent(aSent[0].substring(5, aSent[0].indexOf('&')));
    }
    // What the program stores, read back from a fresh grid data answer.
    async function stored(eventId, id, col) {
        const r = await page.request.get(base + '/newenterResultsData.json?eventid=' + eventId + '&roundid=0');
        const data = (new Function('return ' + (await r.text()) + ';'))();
        const line = data.find((d) => d.iId === id && d.iFinalMarkType !== 5);
        if (!line) return undefined;
        return col < 0 ? line.sFinalMarkValue : line.aCols[col].sValue;
    }
    // Whether the open edit box has its whole text selected.
    const wholeSelected = () => page.evaluate(() => {
        const box = document.getElementById('editBox');
        return box.value.length > 0 && box.selectionStart === 0 && box.selectionEnd === box.value.length;
    });

    // Times: typed digits replace the selected time (12.02 typed over with
    // 1205 is 12.05, not 12:02:12.05; 12.60 typed over with 9 is 0.09).
    await open('eventid=' + E2 + '&roundid=0', 'final22');
    const times = [
        { keys: ['1', '2', '0', '2'], mark: '12.02' },
        { keys: ['1', '2', '0', '5'], mark: '12.05' },
        { keys: ['1', '2', '6', '0'], mark: '12.60' },
        { keys: ['9'], mark: '0.09' },
        { keys: ['9', '8', '7'], mark: '9.87' },
        // End puts the caret after the text: editing goes on from there.
        { keys: ['End', 'Backspace', '5'], mark: '9.85' },
    ];
    for (const t of times) {
        const posted = await enter('final22', t.keys);
        check(posted === t.mark, 'typed ' + t.keys.join('') + ': posted ' + posted + ', wanted ' + t.mark);
        const s = await stored(E2, 22, -1);
        check(s === t.mark, 'typed ' + t.keys.join('') + ': stored ' + s + ', wanted ' + t.mark);
    }
    await page.click('#final22');
    check(await wholeSelected(), 'a filled time cell opens with its text selected');
    await page.keyboard.press('Escape');

    // The heat wind: a sign and digits replace the selected wind.
    for (const t of [{ keys: ['1', '5'], mark: '+1.5' }, { keys: ['-', '2', '1'], mark: '-2.1' }]) {
        const posted = await enter('wind0', t.keys);
        check(posted === t.mark, 'wind ' + t.keys.join('') + ': posted ' + posted);
    }
    const windData = await (await page.request.get(base + '/newenterResultsData.json?eventid=' + E2 + '&roundid=0')).text();
    check(windData.includes("iFinalMarkType: 5, sFinalMarkValue: '-2.1'"), 'the heat wind stored as -2.1');

    // A full cell refuses a further digit and says so; nothing changes.
    await page.click('#final23');
    for (const k of ['1', '2', '3', '4', '5', '6', '7', '8']) await page.keyboard.press(k);
    await page.keyboard.press('9');
    const refused = await page.evaluate(() => {
        const note = document.getElementById('editNote');
        return { value: document.getElementById('editBox').value,
                 note: note && note.style.display !== 'none' && note.offsetHeight > 0 ? note.textContent : '' };
    });
    check(refused.value === '12:34:56.78', 'the full time stays ' + refused.value);
    check(refused.note.indexOf('Full') === 0, 'the refusal is shown: "' + refused.note + '"');
    // A taken key (Backspace) takes the note away; leaving the cell commits.
    await page.keyboard.press('Backspace');
    const noteGone = await page.evaluate(() => {
        const note = document.getElementById('editNote');
        return !note || note.style.display === 'none';
    });
    check(noteGone, 'the note goes with the next key the cell takes');
    await page.keyboard.press('Escape');

    // Metric: 5.21 typed over with 545 is 5.45.
    await open('eventid=' + E1 + '&roundid=0&view=2', 'id12col0');
    for (const t of [{ keys: ['5', '2', '1'], mark: '5.21' }, { keys: ['5', '4', '5'], mark: '5.45' }]) {
        const posted = await enter('id12col0', t.keys);
        check(posted === t.mark, 'metric ' + t.keys.join('') + ': posted ' + posted);
        const s = await stored(E1, 12, 0);
        check(s === t.mark, 'metric ' + t.keys.join('') + ': stored ' + s);
    }

    // English: the quarter typed is the quarter stored; 18-2 replaces 17-1.2.
    await open('eventid=' + E1 + '&roundid=0&view=1', 'id12col1');
    for (const t of [{ keys: ['1', '7', '-', '1', '.', '2'], mark: '17-01.50' },
                     { keys: ['1', '8', '-', '2'], mark: '18-02.00' },
                     { keys: ['1', '9', '-', '3', '.', '3'], mark: '19-03.75' }]) {
        await enter('id12col1', t.keys);
        const s = await stored(E1, 12, 1);
        check(s === t.mark, 'English ' + t.keys.join('') + ': stored ' + s + ', wanted ' + t.mark);
    }

    // Heights: "o" typed over "xo" leaves a first-time clearance.
    await open('eventid=' + HJ + '&roundid=0', 'final12');
    await enter('id12col0', ['x'], 'o');
    check(await stored(HJ, 12, 0) === 'xo', 'height xo stored');
    await enter('id12col0', [], 'o');
    check(await stored(HJ, 12, 0) === 'o', 'o typed over xo: stored ' + await stored(HJ, 12, 0));

    for (const e of page.lorvaneErrors) failures.push(e);
    if (failures.length) throw new Error(failures.join('\n'));
    return { checked: true };
}

runScenario('grid_overtype', overtype);
