// Drives the reports menu in Debian's Chromium, headless.
//
//   node reports_menu.mjs BASE_URL
//       the menu's status polls before and after "Post All Results to
//       Web" and the post it makes; whether the advanced section shows;
//       the results preview it opens; "Team Scores".
//
// Prints one JSON object with what it saw; the Python test judges it.
import { goTo, openPage, runScenario } from './launch.mjs';

const [base] = process.argv.slice(2);

await runScenario('reports_menu', async (browser) => {
    const seen = {};
    const page = await openPage(browser);
    const polls = [];
    page.on('request', (r) => {
        if (r.url().includes('GetUploadStatus.html')) polls.push(new URL(r.url()).searchParams.get('update'));
    });

    await page.goto(base + '/ResultsOptions.html', { waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('PostAllDiv').innerHTML.indexOf('Upload Status:') == 0);
    seen.advancedButtons = await page.locator('input[value="Create Results DIR"]').count();
    seen.advancedLegendShown = await page.locator('legend', { hasText: 'Advanced Posting Options' }).count();

    const posted = page.waitForRequest((r) => r.url().endsWith('/ResultsOptions.html') && r.method() == 'POST');
    const polledTrue = page.waitForRequest((r) => r.url().includes('GetUploadStatus.html?update=true'));
    await page.click('input[value="Post All Results to Web"]');
    seen.postBody = (await posted).postData();
    await polledTrue;
    seen.pollsBeforeClick = polls.slice(0, polls.indexOf('true'));
    seen.status = await page.locator('#PostAllDiv').innerText();

    const [preview] = await Promise.all([page.context().waitForEvent('page'), page.click('input[value="Preview Results"]')]);
    await preview.waitForLoadState('load');
    await preview.waitForFunction(() => document.getElementById('results').innerText != 'Loading results...');
    seen.previewUrl = preview.url();
    seen.previewRounds = await preview.locator('div.roundTitle').allInnerTexts();
    seen.previewText = await preview.locator('#results').innerText();
    seen.previewTeamTables = await preview.locator('table.teamScores').count();
    seen.previewSheet = await preview.evaluate(() => Array.from(document.styleSheets).some(
        (s) => s.href && s.href.endsWith('/ViewResults.css') && s.cssRules.length > 0));
    await preview.close();

    await goTo(page, /\/Results\.html\?eventid=teamresults$/, () => page.click('input[value="Team Scores"]'));
    seen.teamScoresUrl = page.url();

    seen.dialogs = page.lorvaneDialogs;
    seen.errors = page.lorvaneErrors;
    return seen;
});
