// Steps of the restaurant flows that more than one file takes: the order-taking dialog
// of a page and choosing a table in it as a waiter does.

const WAIT = { timeout: 15000 };

/** The order-taking dialog of `page`. */
export const orderDialog = (page) => page.getByRole('dialog').filter({ has: page.getByTestId('order-title') });

/** Types the table's name, chooses it with Enter and waits for the dish field to take the focus. */
export async function chooseTable(page, name) {
  const field = orderDialog(page).getByLabel('Table', { exact: true });
  await field.fill(name);
  await page.getByRole('option', { name, exact: true }).waitFor(WAIT);
  await field.press('Enter');
  await orderDialog(page)
    .getByText('Table ' + name, { exact: true })
    .waitFor(WAIT);
  await orderDialog(page).getByLabel('Dish name or code').and(page.locator(':focus')).waitFor(WAIT);
}
