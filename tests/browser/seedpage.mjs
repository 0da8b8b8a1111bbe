// What the seeding page's scenarios share: a step's check and the heat
// boxes the page draws beside its competitors.
//
//   check(ok, what, seen)       throws when a step did not see what it should
//   waitForGroups(page, want)   waits until the heat boxes read as want
//                               ('Heat 2 Count: 5', ...), then checks them

export function check(bOk, szWhat, seen) {
    if (!bOk) throw new Error('step failed: ' + szWhat + (seen !== undefined ? ' (saw ' + JSON.stringify(seen) + ')' : ''));
}

async function groups(page) {
    return page.$$eval('div.seedGroup', (a) => a.map((d) => d.innerText.replace(/\s+/g, ' ').trim()));
}

export async function waitForGroups(page, want) {
    await page.waitForFunction((w) => {
        const a = Array.from(document.querySelectorAll('div.seedGroup')).map((d) => d.innerText.replace(/\s+/g, ' ').trim());
        return JSON.stringify(a) == JSON.stringify(w);
    }, want).catch(() => {});
    const seen = await groups(page);
    check(JSON.stringify(seen) == JSON.stringify(want), 'groups ' + JSON.stringify(want), seen);
}
