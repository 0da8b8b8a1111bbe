// Long names in the screens' boxes, in Debian's Chromium, headless
// (started by launch.mjs).
//
//   node fitted_screens.mjs BASE_URL RUN_EVENT RELAY_EVENT FIELD_EVENT
//       the browser scoreboard showing the running and the relay round, the
//       seeding page of the field and the relay event, the seeding
//       adjustment page of the running and the relay round, and the event
//       order page; records, for every box that holds a name, its box and
//       the box of the text it shows.
//
// Prints one JSON object with what it saw; the Python test judges it.
import { openPage, runScenario } from './launch.mjs';

const [base, runEvent, relayEvent, fieldEvent] = process.argv.slice(2);

// A box and the text in it: the element's box, the box of its text as laid
// out (a range over its contents), whether its text is cut by the style
// (overflow hidden with an ellipsis), its text and its tooltip.
function measure(el) {
    const box = el.getBoundingClientRect();
    const range = document.createRange();
    range.selectNodeContents(el);
    const text = range.getBoundingClientRect();
    const style = getComputedStyle(el);
    return {
        text: el.textContent, title: el.title || (el.closest('[title]') ? el.closest('[title]').title : ''),
        left: box.left, right: box.right, top: box.top, bottom: box.bottom, textLeft: text.left,
        textRight: text.right,
        fontSize: parseFloat(style.fontSize),
        cutByStyle: el.scrollWidth > el.clientWidth + 0.5,
        ellipsis: style.textOverflow === 'ellipsis' && style.overflow === 'hidden',
        tag: el.tagName + '.' + el.className,
    };
}

// Every element the selector finds, measured.
function all(page, selector) {
    return page.evaluate(([sel, f]) => Array.from(document.querySelectorAll(sel)).map(eval('(' + f + ')')),
                         [selector, measure.toString()]);
}

async function board(page, path, wanted) {
    const answer = await page.request.get(base + path);
    if (answer.status() !== 200) throw new Error(path + ' answered ' + answer.status());
    // The board asks every second; wait for the choice to show (the bound
    // only catches a hang).
    await page.waitForFunction((text) => document.getElementById('board').textContent.includes(text), wanted,
                                { polling: 100 });
    // The texts themselves: the last div of each outlined text (34 divs).
    return all(page, '#board > div:nth-child(34n)');
}

// Opens a page, waits for what the first selector finds and measures what
// each selector finds: {key: [measures]}.
async function measurePage(page, url, selectors) {
    await page.goto(base + url, { waitUntil: 'load' });
    await page.waitForSelector(Object.values(selectors)[0]);
    const out = {};
    for (const [key, selector] of Object.entries(selectors)) out[key] = await all(page, selector);
    return out;
}

runScenario('fitted_screens', async (browser) => {
    const page = await openPage(browser);
    const seen = {};
    await page.goto(base + '/Scoreboard.html', { waitUntil: 'load' });
    seen.boardRun = await board(page, '/ScoreBoardSend.html?command=eventresults&eventid=' + runEvent + '&roundid=0',
                                'Wolfeschlegel');
    seen.boardRelay = await board(page, '/ScoreBoardSend.html?command=eventresults&eventid=' + relayEvent +
                                  '&roundid=0', '4:05.00');  // the B team's time

    for (const [key, event] of [['seedField', fieldEvent], ['seedRelay', relayEvent]])
        seen[key] = await measurePage(page, '/SeedEvent.html?eventid=' + event + '&roundid=0', {
            names: 'span.seedName', who: 'span.seedWho', parts: 'span.seedName > span', marks: 'span.seedMark' });
    for (const [key, event] of [['adjustRun', runEvent], ['adjustRelay', relayEvent]])
        seen[key] = await measurePage(page, '/AdjustSeeding.html?eventid=' + event + '&roundid=0', {
            names: 'div.seedBox .name', who: 'div.seedBox .who', filled: 'div.seedBox:has(.name)',
            parts: 'div.seedBox > *' });
    seen.order = await measurePage(page, '/EventOrder.html', { cells: '.eventOrderItem td', items: '.eventOrderItem' });
    seen.errors = page.lorvaneErrors;
    return seen;
});
