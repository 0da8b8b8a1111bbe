// The browser scoreboard showing a cross-country race or road race on a
// 1280 x 720 screen, in Debian's Chromium, headless (started by launch.mjs).
//
//   node race_board.mjs BASE_URL EVENT_ID LAST_NAME SCREENSHOT
//       loads /Scoreboard.html in a 1280 x 720 window, sends the race's
//       results to the board and waits until its rows show LAST_NAME (the
//       page asks again every second); records the screen's size and the
//       box and text of every text on the board, and saves a screenshot of
//       the window.
//
// Prints one JSON object with what it saw; the Python test judges it.
import { openPage, runScenario } from './launch.mjs';

const [base, eventId, lastName, screenshot] = process.argv.slice(2);

runScenario('race_board', async (browser) => {
    const page = await openPage(browser);
    await page.setViewportSize({ width: 1280, height: 720 });
    await page.goto(base + '/Scoreboard.html', { waitUntil: 'load' });
    const answer = await page.request.get(base + '/ScoreBoardSend.html?command=eventresults&eventid=' + eventId +
                                          '&roundid=0');
    if (answer.status() !== 200) throw new Error('the send answered ' + answer.status());
    await page.waitForFunction((text) => document.getElementById('board').textContent.includes(text), lastName,
                                { polling: 50 });
    const seen = await page.evaluate(() => {
        // The texts themselves: the last div of each outlined text (34 divs).
        const divs = Array.from(document.querySelectorAll('#board > div'));
        const texts = [];
        for (let i = 33; i < divs.length; i += 34) {
            const r = divs[i].getBoundingClientRect();
            texts.push({ text: divs[i].textContent, left: r.left, top: r.top, right: r.right, bottom: r.bottom });
        }
        return { width: window.innerWidth, height: window.innerHeight, texts };
    });
    await page.screenshot({ path: screenshot });
    seen.errors = page.lorvaneErrors;
    return seen;
});
