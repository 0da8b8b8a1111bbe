// What the grid's browser scenarios share: opening the grid page of a round.
//
//   openGrid(page, base, query, drawnCell)
//       goes to /newenterresults.html?query and waits until the grid data
//       has drawn the cell with the id drawnCell (an empty cell is drawn
//       automatic).

export async function openGrid(page, base, query, drawnCell) {
    const loaded = page.waitForResponse((r) => r.url().includes('newenterResultsData.json'));
    await page.goto(base + '/newenterresults.html?' + query, { waitUntil: 'load' });
    await loaded;
    await page.waitForFunction((id) => document.getElementById(id).className.indexOf(' auto') >= 0, drawnCell);
}
