// Drives the browser scoreboard's display page in Debian's Chromium,
// headless (started by launch.mjs).
//
//   node scoreboard.mjs BASE_URL SCREENSHOT
//       loads /Scoreboard.html, chooses the team scores by request and
//       waits for the board to show them, then chooses event 8's round and
//       waits for its rows; records how long each change took to show, the
//       boxes of the rows' texts, and saves a screenshot of the board.
//
// Prints one JSON object with what it saw; the Python test judges it.
import { openPage, runScenario } from './launch.mjs';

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
    const started = Date.now();
    const answer = await page.request.get(base + path);
    if (answer.status() !== 200) throw new Error(path + ' answered ' + answer.status());
    await page.waitForFunction((text) => document.getElementById('board').textContent.includes(text), wanted,
                                { timeout: 3000, polling: 50 });
    return Date.now() - started;
}

runScenario('scoreboard', async (browser) => {
    const page = await openPage(browser);
    await page.goto(base + '/Scoreboard.html', { waitUntil: 'load' });
    const seen = {};
    const board = page.locator('#board');
    seen.boardBox = await board.boundingBox();
    seen.teamScoresMs = await choose(page, '/ScoreBoardSendTeamScores.html?gender=0&division=0',
                                     "Men's and Women's Team Scores");
    seen.teamScores = await page.evaluate(boardTexts);
    seen.roundMs = await choose(page, '/ScoreBoardSend.html?command=eventresults&eventid=8&roundid=0',
                                'Runner20, Al');
    seen.round = await page.evaluate(boardTexts);
    await board.screenshot({ path: screenshot });
    seen.errors = page.lorvaneErrors;
    return seen;
});
