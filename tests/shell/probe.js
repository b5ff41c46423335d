// Steps the desktop test runs inside the page (see probe_module.c), after the shared
// prelude (probe_prelude.js: bridge, post, pause, waitFor, call). This is the body of an
// async function whose argument `step` names the step; it returns a JSON text.

// A command's whole reply, a refusal included (the checks compare refusals' texts too).
async function answer(name, args) {
  return JSON.parse(await post.call(bridge, { name, args: JSON.stringify(args === undefined ? {} : args), probe: true }));
}

if (step === 'page') {
  // The page has rendered once its root holds visible text.
  const text = await waitFor(() => {
    const root = document.getElementById('root');
    return root && root.innerText.trim();
  }, 30000);
  return JSON.stringify({
    title: document.title,
    text: text && text.slice(0, 300),
    href: location.href,
    origin: location.origin,
    bridge: Boolean(bridge),
  });
}

if (step === 'checks') {
  const out = {};
  // From here on the page's own window operations are held back (they never answer), so
  // its window fitting cannot move or resize the window under these checks.
  out.same_handler = window.webkit.messageHandlers.ostrivel === bridge;
  bridge.postMessage = function (message) {
    if (message && typeof message.name === 'string' && message.name.startsWith('plugin:window|')) {
      return new Promise(() => {});
    }
    return post.call(bridge, message);
  };
  out.version = await answer('plugin:app|version');
  out.name = await answer('plugin:app|name');
  out.identifier = await answer('plugin:app|identifier');
  out.settings = await answer('settings_get_all');
  out.unknown = await answer('no_such_command');
  out.numbering = await answer('numbering_get_all');
  out.has_users = await answer('setup_has_users');
  out.preview_refused = await answer('numbering_update', {
    update: { doc_type: 'sales', prefix: 'INV', include_fy: true, separator: '/', padding: 4, reset_period: 'daily' },
  });
  out.set_position = await answer('plugin:window|set_position', { x: 0, y: 0 });
  out.close = await answer('plugin:window|close');
  out.updater = await answer('plugin:updater|check');
  out.open_file = await answer('plugin:opener|open_url', { url: 'file:///etc/passwd' });
  out.open_mailto = await answer('plugin:opener|open_url', { url: 'mailto:someone@example.com' });
  out.open_https = await answer('plugin:opener|open_url', { url: 'https://opened.example/page' });
  out.bad_args = JSON.parse(await post.call(bridge, { name: 'settings_get_all', args: '{not json', probe: true }));
  out.scale_factor = await answer('plugin:window|scale_factor');
  out.is_maximized = await answer('plugin:window|is_maximized');
  out.inner_before = await answer('plugin:window|inner_size');
  out.outer_before = await answer('plugin:window|outer_size');
  out.monitor = await answer('plugin:window|current_monitor');
  out.set_size_bad = await answer('plugin:window|set_size', { width: 'wide' });
  out.set_min_size = await answer('plugin:window|set_min_size', { width: 360, height: 240 });
  out.set_size = await answer('plugin:window|set_size', { width: 500, height: 320 });
  out.center = await answer('plugin:window|center');
  out.show = await answer('plugin:window|show');
  out.inner_after = await waitFor(async () => {
    const r = await answer('plugin:window|inner_size');
    return r.ok && r.value.width === 500 && r.value.height === 320 ? r : null;
  }, 10000);
  localStorage.setItem('ostrivel-probe', 'kept ' + location.origin);
  out.stored = localStorage.getItem('ostrivel-probe');
  return JSON.stringify(out);
}

if (step === 'links') {
  const before = location.href;
  const taken = {};
  const click = (name, href, target, init) => {
    const link = document.createElement('a');
    link.href = href;
    if (target) link.target = target;
    link.textContent = name;
    if (name === 'handled') link.addEventListener('click', (event) => event.preventDefault());
    document.body.appendChild(link);
    const event = new MouseEvent('click', Object.assign({ bubbles: true, cancelable: true, button: 0 }, init));
    link.dispatchEvent(event);
    // Taken over by the link script (a page's own preventDefault is told apart by name).
    taken[name] = name === 'handled' ? false : event.defaultPrevented;
    link.remove();
  };
  click('plain', 'https://plain.example/');
  click('blank', 'https://blank.example/', '_blank');
  click('ctrl', 'https://ctrl.example/', '', { ctrlKey: true });
  click('shift_mailto', 'mailto:shift@example.com', '', { shiftKey: true });
  click('alt', 'https://alt.example/', '_blank', { altKey: true });
  click('meta', 'https://meta.example/', '_blank', { metaKey: true });
  click('ftp', 'ftp://ftp.example/', '_blank');
  click('handled', 'https://handled.example/', '_blank');
  click('middle', 'https://middle.example/', '_blank', { button: 1 });
  click('tel', 'tel:+911234567', '_blank');
  await pause(300);
  return JSON.stringify({ before, location: location.href, taken });
}

if (step === 'storage') {
  return JSON.stringify({ stored: localStorage.getItem('ostrivel-probe') });
}

if (step === 'popup') {
  const popup = window.open('', '_blank', 'width=420,height=320');
  if (!popup) return JSON.stringify({ opened: false });
  popup.document.write('<!doctype html><title>Ostrivel probe printout</title><p>Printout</p>');
  popup.document.close();
  const link = popup.document.createElement('a');
  link.href = 'https://popup.example/';
  link.target = '_blank';
  popup.document.body.appendChild(link);
  const event = new popup.MouseEvent('click', { bubbles: true, cancelable: true, button: 0 });
  link.dispatchEvent(event);
  window.probePopup = popup;
  return JSON.stringify({ opened: true, link_taken: event.defaultPrevented, title: popup.document.title });
}

// Separate from opening: print() holds the pop-up's page until the dialog is answered, and
// so can hold back the window title the test looks for (and this step's own answer).
if (step === 'print') {
  const popup = window.probePopup;
  if (!popup) return JSON.stringify({ printed: false });
  popup.setTimeout(() => popup.print(), 0);
  return JSON.stringify({ printed: true });
}

return JSON.stringify({ error: 'unknown step ' + step });
