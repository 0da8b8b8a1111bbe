// Opens every export of a meet whose stored names are script in Debian's
// Chromium, headless, as an official would open it on the server: each
// twice (the second answer is the kept one), also with a query.
//
//   node hostile_exports.mjs BASE_URL PATH...
//
// Prints one JSON object: per address what the browser made of it (the
// document's type and text, or the file it saved) and every dialog or
// script error (a name's script that ran shows as an alert).
import { openPage, runScenario } from './launch.mjs';

const [base, ...paths] = process.argv.slice(2);

runScenario('hostile_exports', async (browser) => {
    const seen = { opened: {} };
    const page = await openPage(browser);
    // Every script a name could hold calls alert(); nothing else may.
    for (const path of paths) {
        for (let time = 0; time < 2; ++time) {
            const download = page.waitForEvent('download', { timeout: 15000 }).catch(() => null);
            let shown = null;
            try {
                await page.goto(base + path, { waitUntil: 'load' });
                shown = await page.evaluate(() => ({ type: document.contentType, text: document.body ?
                    document.body.innerText : document.documentElement.textContent }));
            } catch (e) {
                // A file to save is no page: the browser aborts the load.
                if (!/Download is starting|ERR_ABORTED/.test(String(e))) throw e;
            }
            const file = shown ? null : await download;
            seen.opened[path + '#' + time] = shown || { file: file ? file.suggestedFilename() : null };
            if (file) await file.cancel();
        }
    }
    seen.errors = page.lorvaneErrors;
    seen.dialogs = page.lorvaneDialogs;
    return seen;
});
