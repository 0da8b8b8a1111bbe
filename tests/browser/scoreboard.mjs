// Drives the browser scoreboard's display page in Debian's Chromium,
// headless (started by launch.mjs).
//
//   node scoreboard.mjs BASE_URL SCREENSHOT
//       loads /Scoreboard.html, chooses the team scores by request and
//       waits for the board to show them (the page asks again every
//       second), then chooses event 8's round and waits for its rows;
//       records the boxes of the rows' texts, and saves a screenshot of the
//       board.
//
// Prints one JSON object with what it saw; the Python test judges it.
import { HANG_MS, openPage, runScenario } from './launch.mjs';

const [base, screenshot] = process.argv.slice(2);

// The texts themselves: the last div of each outlined text (34 divs).
function boardTexts() {
    const divs = Array.from(document.querySelectorAll('#board > div'));
    const out = [];
    for (let i = 33; i < divs.length; i += 34) {
        const r = divs[i].getBoundingClientRect();
        out.push({ text: divs[i].textContent, left: r.left, top: r.top, colour: getComputedStyle(divs[i]).color });
    }
    return out;
}

async function choose(page, path, wanted) {
    const answer = await page.request.get(base + path, { timeout: HANG_MS });
    if (answer.status() !== 200) throw new Error(path + ' answered ' + answer.status());
    await page.waitForFunction((text) => document.getElementById('board').textContent.includes(text), wanted,
                                { polling: 50 });
}

runScenario('scoreboard', async (browser) => {
    const page = await openPage(browser);
    await page.goto(base + '/Scoreboard.html', { waitUntil: 'load' });
    const seen = {};
    const board = page.locator('#board');
    seen.boardBox = await board.boundingBox();
    await choose(page, '/ScoreBoardSendTeamScores.html?gender=0&division=0', "Men's and Women's Team Scores");
    seen.teamScores = await page.evaluate(boardTexts);
    await choose(page, '/ScoreBoardSend.html?command=eventresults&eventid=8&roundid=0', 'Runner20, Al');
    seen.round = await page.evaluate(boardTexts);
    await board.screenshot({ path: screenshot });
    seen.errors = page.lorvaneErrors;
    return seen;
});
