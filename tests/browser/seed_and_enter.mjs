// Seeds a round on the seeding page and enters results on the classic
// entry page, in Debian's Chromium, headless, against a running program
// with the seed-v12.lvm meet open (E1 a girls' long jump of athletes 12
// and 13, E2 a boys' 100 m of ten, never seeded).
//
//   node seed_and_enter.mjs BASE_URL
//
// Types E2's finals (athlete 25 disqualified) and E1's attempts for
// athlete 12, and saves both rounds; the caller checks what was stored.
//
// Exits 0 when every step saw what it should; prints what it saw as one
// JSON line.  An alert or other dialog the steps do not expect fails it.
import { goTo, openPage, runScenario } from './launch.mjs';
import { check, waitForGroups } from './seedpage.mjs';

const [base] = process.argv.slice(2);
const E1 = 1;
const E2 = 2;
const DQ_ATHLETE = 25;
// Athletes whose times are typed with a decimal comma.
const DECIMAL_COMMAS = [21, 24];

async function centre(page, selector) {
    const box = await page.locator(selector).boundingBox();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function drag(page, from, to) {
    const a = await centre(page, from);
    const b = await centre(page, to);
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 });
    await page.mouse.move(b.x, b.y, { steps: 4 });
    await page.mouse.up();
}

async function seedE2(browser, seen) {
    const page = await openPage(browser);
    await page.goto(base + '/SeedEvent.html?eventid=' + E2 + '&roundid=0', { waitUntil: 'load' });
    // 1. A new round: Fast Heat Last, two heats of five, the first shown as heat 2.
    check(await page.isChecked('input[name="to"][value="1"]'), '"Fast Heat Last" checked');
    await waitForGroups(page, ['Heat 2 Count: 5', 'Heat 1 Count: 5']);
    seen.lanesBefore = await page.$$eval('span.seedLane', (a) => a.map((s) => s.innerText));
    check(seen.lanesBefore[0] == 'Lane 1' && seen.lanesBefore[5] == 'Lane 1', 'waterfall lanes', seen.lanesBefore);

    // 2. A click before the 4th competitor makes a heat break there.
    await page.click('#l0023');
    await waitForGroups(page, ['Heat 2 Count: 3', 'Heat 1 Count: 7']);
    seen.clicked = await page.getAttribute('#l0023', 'class');
    check(seen.clicked == 'solidArrow', 'the clicked marker is a heat break', seen.clicked);

    // The break can be dragged elsewhere and back.
    await drag(page, '#l0023', '#l0026');
    await waitForGroups(page, ['Heat 2 Count: 6', 'Heat 1 Count: 4']);
    seen.dragged = [await page.getAttribute('#l0023', 'class'), await page.getAttribute('#l0026', 'class')];
    check(seen.dragged[0] != 'solidArrow' && seen.dragged[1] == 'solidArrow', 'the break moved', seen.dragged);
    await drag(page, '#l0026', '#l0023');
    await waitForGroups(page, ['Heat 2 Count: 3', 'Heat 1 Count: 7']);

    // 3. "Next" seeds the round and goes on to the adjustment page.
    await goTo(page, /AdjustSeeding\.html\?eventid=2&roundid=0$/, () => page.click('input[name="next"]'));
    seen.afterNext = page.url();
    check(page.lorvaneErrors.length == 0, 'no script errors on the seeding page', page.lorvaneErrors);
    await page.close();
}

async function entryRecords(page) {
    return page.evaluate(() => aMem.slice(0, iMems).map((o) => ({ id: o.iAthleteId, heat: o.iHeat, lane: o.iLane })));
}

async function enterE2(browser, seen) {
    const page = await openPage(browser);
    await page.goto(base + '/EnterResults.html?eventid=' + E2 + '&roundid=0', { waitUntil: 'load' });
    // 4. The three fastest (athletes 20 to 22) make heat index 1.
    seen.e2Records = await entryRecords(page);
    check(seen.e2Records.length == 10, 'ten records', seen.e2Records);
    for (const r of seen.e2Records)
        check(r.heat == (r.id <= 22 ? 1 : 0), 'athlete ' + r.id + ' in heat ' + (r.id <= 22 ? 1 : 0), r);

    // 5. Every final typed, one row disqualified, and the round saved.  Two
    // times are typed key by key with a decimal comma, as "12,21", and left
    // with Tab: still 12.21 s.
    for (let i = 0; i < seen.e2Records.length; i++) {
        const input = 'form[name="athlete' + i + '"] input[name="finalMark"]';
        const sTime = (12 + seen.e2Records[i].id / 100).toFixed(2);
        if (DECIMAL_COMMAS.includes(seen.e2Records[i].id)) {
            await page.click(input);
            await page.keyboard.type(sTime.replace('.', ','));
            await page.keyboard.press('Tab');
        } else {
            await page.fill(input, sTime);
            await page.dispatchEvent(input, 'change');
        }
        if (seen.e2Records[i].id == DQ_ATHLETE) await page.check('#dq' + i);
    }
    await goTo(page, /events\.html$/, () => page.click('input[name="save"]'));
    seen.e2Saved = page.url();
    check(page.lorvaneErrors.length == 0, 'no script errors on the entry page', page.lorvaneErrors);
    await page.close();
}

async function bestMarkE1(browser, seen) {
    const page = await openPage(browser);
    await page.goto(base + '/EnterResults.html?eventid=' + E1 + '&roundid=0', { waitUntil: 'load' });
    const i = await page.evaluate(() => aMem.findIndex((o) => o.iAthleteId == 12));
    check(i >= 0, 'athlete 12 on the page');
    const form = 'form[name="athlete' + i + '"] ';
    for (const [field, value] of [['field0', '5.21'], ['field1', '5.40']]) {
        await page.fill(form + 'input[name="' + field + '"]', value);
        await page.dispatchEvent(form + 'input[name="' + field + '"]', 'change');
    }
    // 6. "Calc Best" fills the final; "English" shows it in feet and inches.
    await page.click('input[name="calc"]');
    await page.waitForFunction((s) => document.querySelector(s).value == '5.40', form + 'input[name="finalMark"]').catch(() => {});
    seen.bestMetric = await page.inputValue(form + 'input[name="finalMark"]');
    check(seen.bestMetric == '5.40', 'the best mark reads 5.40', seen.bestMetric);
    await page.click('input[name="eButton"]');
    await page.waitForFunction((s) => document.querySelector(s).value == '17-08.50', form + 'input[name="finalMark"]').catch(() => {});
    seen.bestEnglish = await page.inputValue(form + 'input[name="finalMark"]');
    check(seen.bestEnglish == '17-08.50', 'English shows 17-08.50', seen.bestEnglish);
    seen.attemptEnglish = await page.inputValue(form + 'input[name="field0"]');
    check(seen.attemptEnglish == '17-01.00', 'the attempt shows in English too', seen.attemptEnglish);
    await goTo(page, /events\.html$/, () => page.click('input[name="save"]'));
    seen.e1Saved = page.url();
    check(page.lorvaneErrors.length == 0, 'no script errors on the field entry page', page.lorvaneErrors);
    await page.close();
}

await runScenario('seed_and_enter', async (browser) => {
    const seen = {};
    await seedE2(browser, seen);
    await enterE2(browser, seen);
    await bestMarkE1(browser, seen);
    return seen;
});
