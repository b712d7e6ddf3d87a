// The live panel page: the stream from the server (a snapshot of the whole
// panel, then each update's changes), the panel drawn at the display's rate,
// the controls of the update loop, the event log and the token inspector.
// The page shows the whole panel or one screen of its layout (?screen=NAME),
// with its tools or without (?tools=0: the panel alone, filling the window,
// full screen on request).

import {getJson, postJson} from './api.js';
import {LayoutEditor} from './editor.js';
import {EventLog} from './event_log.js';
import {PanelView} from './panel_view.js';
import {PointerControl} from './pointer.js';
import {forgetMetrics} from './text.js';
import {TokenInspector} from './token_inspector.js';

const element = (id) => document.getElementById(id);
const parameters = new URLSearchParams(location.search);
// ?scale=N draws N CSS pixels per panel pixel; without it the panel fits
// its area. ?lighting=day or night starts the page so, whatever the server
// was told.
const fixedScale = Number(parameters.get('scale')) || null;
const askedLighting =
    ['day', 'night'].includes(parameters.get('lighting')) ? parameters.get('lighting') : null;
const askedScreen = parameters.get('screen') || null;
// Added to a home screen, the page opens as it is now: this screen, panel
// only.
if (askedScreen !== null) {
    element('manifest').href = `manifest.webmanifest?screen=${encodeURIComponent(askedScreen)}`;
}

const view = new PanelView(element('panel'));
view.screen = askedScreen;
// The screen shown while the layout is not being edited (the editor shows the
// whole panel): asked for in the address or chosen on the page.
let chosenScreen = askedScreen;
const log = new EventLog(element('events'), element('event-count'));
const tokens = new TokenInspector({
    table: element('tokens'),
    filter: element('token-filter'),
    message: element('token-message'),
});
const learned = new Map(); // "entry:rect" -> the events of its last press
const report = (error) => showStatus(error.message, 'error');
const pointer = new PointerControl({
    overlay: element('overlay'),
    view,
    label: element('hover'),
    outlineSwitch: element('outline'),
    learned: (entry, rect) => learned.get(`${entry}:${rect}`),
    report,
});

const rates = {
    frames: 0,
    updates: 0,
    since: performance.now(),
    clockShown: 0
};
const clockInterval = 200; // milliseconds between two readings of the time shown
const live = {
    view,
    pointer,
    log,
    updates: 0,    // updates received
    lastUpdate: 0, // the panel's update count
    time: 0,       // the simulator's, in seconds
    status: null,
    ready: null,
    editor: null, // the layout editor, with serve --edit
};
window.kavLive = live;
view.onError = report;
let lightingChosen = false; // the Night switch has been set for this page
let screenFault = null;     // why the screen asked for is not shown

let fontsLoaded = null;
function loadFonts(fonts) {
    fontsLoaded ??= Promise
                        .all(
                            fonts.map(async ({family, url}) => {
                                const face = new FontFace(family, `url(${url})`);
                                document.fonts.add(await face.load());
                            }),
                            )
                        .then(forgetMetrics);
    return fontsLoaded;
}

function showStatus(text, kind) {
    const status = element('status');
    status.textContent = screenFault !== null && kind === 'ok' ? screenFault : text;
    status.className = screenFault !== null ? 'error' : kind;
}

// Where a simulation such as FlightGear's takes its data from, and whether
// it arrives: the lines it reads and the commands it sends.
function showFeed(simulation) {
    const feed = element('feed');
    feed.hidden = simulation === null;
    if (simulation === null) {
        return;
    }
    const {lines, commands} = simulation;
    const reading =
        lines.arriving ? `lines arriving on ${lines.address}` : `no lines on ${lines.address}`;
    const refused = lines.refusal ? ` (refused: ${lines.refusal})` : '';
    const sending = commands.connected ? `commands to ${commands.address}`
                                       : `commands waiting for ${commands.address}` +
                                             (commands.fault ? ` (${commands.fault})` : '');
    feed.textContent = `${simulation.simulation}: ${reading}${refused}; ${sending}`;
    feed.className = lines.arriving && commands.connected ? 'ok' : 'error';
}

function setStatus(status) {
    live.status = status;
    element('play').textContent = status.running ? 'Pause' : 'Play';
    element('step').disabled = status.running;
    log.setSimulated(status.simulated);
    const scenario = status.scenario;
    element('scenario').hidden = scenario === null;
    if (scenario !== null) {
        element('scenario').textContent =
            scenario.fault ? `scenario stopped: ${scenario.fault}`
            : scenario.finished
                ? `scenario ${scenario.source} finished`
                : `scenario ${scenario.source}: step ${scenario.step + 1} of ${scenario.steps}` +
                      (scenario.updates_left > 0 ? `, ${scenario.updates_left} updates left` : '');
    }
    showFeed(status.simulation ?? null);
    if (status.fault) {
        showStatus(`the loop stopped: ${status.fault}`, 'error');
    } else if (!status.reload.ok) {
        showStatus(`${status.reload.message}; the panel loaded before keeps running`, 'error');
    } else {
        showStatus(status.reload.message, 'ok');
    }
    element('viewers').textContent = `${status.viewers} viewer${status.viewers === 1 ? '' : 's'}`;
}

function fit() {
    if (view.layout === null) {
        return;
    }
    const area = element('panel-area');
    const shown = view.area;
    const scale =
        fixedScale ?? Math.min(area.clientWidth / shown.width, area.clientHeight / shown.height);
    view.resize(scale);
    pointer.resize();
    // Panel only, the part shown stands in the middle of the window, on the
    // panel's paint.
    const panelOnly = document.body.classList.contains('panel-only');
    const left = panelOnly ? Math.max(0, (area.clientWidth - shown.width * scale) / 2) : 0;
    const top = panelOnly ? Math.max(0, (area.clientHeight - shown.height * scale) / 2) : 0;
    for (const canvas of [view.canvas, pointer.overlay, element('editing')]) {
        canvas.style.left = `${left}px`;
        canvas.style.top = `${top}px`;
    }
    area.style.background = panelOnly ? view.layout.background : '';
    live.editor?.resize();
}

// serve --edit: the editor, once a layout says the server takes its commands.
function editorFor(layout) {
    if (layout.edit === undefined) {
        return null;
    }
    live.editor ??= new LayoutEditor({
        view,
        canvas: element('editing'),
        refit: fit,
        onEditing: editingChanged,
        elements: {
            bar: element('editor'),
            toggle: element('edit-on'),
            tools: element('edit-tools'),
            checks: element('edit-checks'),
            undo: element('edit-undo'),
            redo: element('edit-redo'),
            grid: element('edit-grid'),
            align: [...document.querySelectorAll('#edit-tools [data-align]')],
            space: [...document.querySelectorAll('#edit-tools [data-space]')],
            catalogue: element('edit-catalogue'),
            add: element('edit-add'),
            remove: element('edit-remove'),
            width: element('edit-width'),
            height: element('edit-height'),
            paint: element('edit-paint'),
            dpi: element('edit-dpi'),
            save: element('edit-save'),
            message: element('edit-message'),
            findings: element('edit-findings'),
            findingsCount: element('edit-findings-count'),
        },
    });
    return live.editor;
}

// The page's address with `name` set to `value` (removed for null), so that
// a reload or a bookmark shows what the page shows now.
function remember(name, value) {
    const address = new URL(location.href);
    if (value === null) {
        address.searchParams.delete(name);
    } else {
        address.searchParams.set(name, value);
    }
    history.replaceState(null, '', address);
}

// The editor arranges the whole panel, the layout's screens outlined on it;
// done, the page shows the screen chosen again.
function editingChanged(editing) {
    element('screen').disabled = editing;
    showScreen(editing ? null : chosenScreen);
}

function setPanelOnly(panelOnly) {
    // Panel only is a display's: the editor's tools go with the others.
    if (panelOnly) {
        live.editor?.setEditing(false);
    }
    document.body.classList.toggle('panel-only', panelOnly);
    pointer.setLabels(!panelOnly);
    remember('tools', panelOnly ? '0' : null);
    fit();
}

// Shows the screen of that name, or the whole panel for null; a name the
// layout lacks shows the whole panel and says so.
function showScreen(name) {
    const found = view.setScreen(name);
    const screens = view.layout.screens.map((screen) => screen.name);
    screenFault = found ? null
                        : `this layout has no screen "${name}" (${
                              screens.length === 0 ? 'it has none'
                                                   : `its screens: ${screens.join(', ')}`}); ` +
                              'the whole panel is shown';
    element('screen').value = found ? name ?? '' : '';
    fit();
}

function listScreens(layout) {
    const select = element('screen');
    select.replaceChildren(select.options[0]);
    for (const screen of layout.screens) {
        select.add(new Option(screen.name, screen.name));
    }
}

function rememberLearned(rows) {
    for (const [entry, rect, events] of rows) {
        learned.set(`${entry}:${rect}`, events);
    }
    pointer.refreshLabel();
}

async function onSnapshot(snapshot) {
    const layout = snapshot.layout;
    if (view.layout === null || view.layout.generation !== layout.generation) {
        await loadFonts(layout.fonts);
        await view.setLayout(layout);
        if (!lightingChosen) {
            lightingChosen = true;
            element('night').checked = (askedLighting ?? layout.lighting.start) === 'night';
        }
        view.setLighting(element('night').checked ? 'night' : 'day');
        log.setLayout(layout);
        element('source').textContent = `${layout.module} \u00b7 ${layout.source}`;
        listScreens(layout);
        showScreen(live.editor?.editing ? null : chosenScreen);
        editorFor(layout)?.setLayout(layout);
    }
    view.setViews(snapshot.views);
    view.setLights(snapshot.lights);
    pointer.setHeld(snapshot.held);
    learned.clear();
    rememberLearned(snapshot.learned);
    log.reset(snapshot.events);
    tokens.update(snapshot.tokens);
    setStatus(snapshot.status);
    live.lastUpdate = snapshot.n;
    live.time = snapshot.t;
}

function onTick(tick) {
    const now = performance.now();
    if (tick.n !== undefined) {
        live.updates += 1;
        rates.updates += 1;
        live.lastUpdate = tick.n;
        live.time = tick.t;
    }
    if (tick.g !== undefined) {
        view.applyChanges(tick.g, now);
    }
    if (tick.tk !== undefined) {
        tokens.update(tick.tk);
    }
    if (tick.ev !== undefined) {
        log.add(tick.ev);
    }
    if (tick.learned !== undefined) {
        rememberLearned(tick.learned);
    }
    if (tick.st !== undefined) {
        setStatus(tick.st);
    }
    if (tick.lt !== undefined) {
        view.setLights(tick.lt);
    }
    if (tick.hd !== undefined) {
        pointer.setHeld(tick.hd);
    }
}

// The stream's messages are handled in order; a snapshot may first wait for
// its bitmaps and fonts.
let handled = Promise.resolve();
function inOrder(handle) {
    return (message) => {
        const data = JSON.parse(message.data);
        handled = handled.then(() => handle(data)).catch(report);
    };
}

let markReady;
live.ready = new Promise((resolve) => { markReady = resolve; });

function frame(now) {
    if (view.draw(now)) {
        rates.frames += 1;
    }
    if (now - rates.clockShown >= clockInterval) {
        rates.clockShown = now;
        element('time').textContent = `t ${live.time.toFixed(2)} s`;
    }
    if (now - rates.since >= 1000) {
        const seconds = (now - rates.since) / 1000;
        element('rates').textContent = `${Math.round(rates.frames / seconds)} frames/s \u00b7 ${
            (rates.updates / seconds).toFixed(1)} updates/s`;
        rates.frames = 0;
        rates.updates = 0;
        rates.since = now;
    }
    requestAnimationFrame(frame);
}

async function start() {
    if (parameters.get('tools') === '0') {
        setPanelOnly(true);
    }
    const dictionary = await getJson('/api/dictionary');
    log.setDictionary(dictionary.events);
    tokens.setDictionary(dictionary.tokens);
    const stream = new EventSource('/api/stream');
    stream.addEventListener(
        'snapshot',
        inOrder(async (snapshot) => {
            await onSnapshot(snapshot);
            markReady();
        }),
    );
    stream.addEventListener('tick', inOrder(onTick));
    stream.addEventListener('viewer',
                            (message) => { pointer.viewer = JSON.parse(message.data).key; });
    stream.addEventListener('error',
                            () => showStatus('the server is not answering; retrying', 'error'));
    element('play').addEventListener(
        'click',
        () =>
            postJson('/api/loop', {action: live.status?.running ? 'pause' : 'play'}).catch(report),
    );
    element('step').addEventListener('click',
                                     () => postJson('/api/loop', {action: 'step'}).catch(report));
    element('reload').addEventListener('click', () => postJson('/api/reload', {}).catch(report));
    element('night').addEventListener('change', () => {
        lightingChosen = true;
        view.setLighting(element('night').checked ? 'night' : 'day');
    });
    element('screen').addEventListener('change', () => {
        chosenScreen = element('screen').value || null;
        remember('screen', chosenScreen);
        showScreen(chosenScreen);
    });
    element('panel-only').addEventListener('click', () => setPanelOnly(true));
    element('tools').addEventListener('click', () => setPanelOnly(false));
    const fullscreen = element('fullscreen');
    fullscreen.hidden = !document.fullscreenEnabled;
    fullscreen.addEventListener('click', () => {
        const done = document.fullscreenElement ? document.exitFullscreen()
                                                : document.documentElement.requestFullscreen();
        done.catch(report);
    });
    document.addEventListener('fullscreenchange', () => {
        fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    });
    new ResizeObserver(fit).observe(element('panel-area'));
    // A zoom changes the pixel ratio and fires a resize.
    window.addEventListener('resize', fit);
    requestAnimationFrame(frame);
}

start().catch(report);
