/* global window, document, performance, requestAnimationFrame, setTimeout */
// The start-up splash. A classic script pulled inline right after the splash markup, so it runs
// while the page is still being parsed, before the page logic module. The pure parts are published
// on globalThis.verimoraSplashCore for the unit tests.
(function () {
  'use strict';

  const MIN_DISPLAY_MS = 2400;
  const SCENE_SWITCH_MS = 1050;
  const CHECKING_AT_MS = 1080;
  const OPENING_AT_MS = 1880;
  const FADE_MS = 280;
  const REMOVE_AFTER_MS = 320;

  const STATUS_PREPARING = 'Sistem hazırlanıyor…';
  const STATUS_CHECKING = 'Veriler doğrulanıyor…';
  const STATUS_OPENING = 'Çalışma alanı açılıyor…';

  /** (elapsed ms, percent): quick start, a pause before the checks, a jump, a slow finish. */
  const CURVE = [
    [0, 0],
    [220, 18],
    [500, 29],
    [720, 35],
    [1040, 36],
    [1130, 55],
    [1420, 68],
    [1680, 76],
    [1870, 78],
    [2040, 90],
    [2210, 95],
    [2350, 96],
    [2400, 100],
  ];

  /** The curve's value at ms, eased so each segment starts and ends without a jump in speed. */
  function progressAt(ms) {
    for (let i = 0; i < CURVE.length; i += 1) {
      const later = CURVE[i];
      if (later[0] < ms) continue;
      if (i === 0) return later[1];
      const earlier = CURVE[i - 1];
      const r = (ms - earlier[0]) / (later[0] - earlier[0]);
      const smooth = r * r * (3 - 2 * r);
      return earlier[1] + (later[1] - earlier[1]) * smooth;
    }
    return 100;
  }

  /** The whole percent shown at ms (halves round up; time is capped at the animation's end). */
  function percentAt(ms) {
    return Math.round(progressAt(Math.min(MIN_DISPLAY_MS, Math.max(0, ms))));
  }

  function statusAt(ms) {
    if (ms >= OPENING_AT_MS) return STATUS_OPENING;
    if (ms >= CHECKING_AT_MS) return STATUS_CHECKING;
    return STATUS_PREPARING;
  }

  /** First scene uniform; second uniform among the others, so it never repeats the first. */
  function chooseScenes(random, count) {
    if (count <= 1) return { first: 0, second: 0 };
    const first = Math.min(count - 1, Math.floor(random() * count));
    const step = Math.min(count - 2, Math.floor(random() * (count - 1)));
    return { first: first, second: (first + 1 + step) % count };
  }

  /** Milliseconds still missing to the minimum display time. */
  function remainingAt(elapsed) {
    return Math.max(0, MIN_DISPLAY_MS - elapsed);
  }

  globalThis.verimoraSplashCore = {
    MIN_DISPLAY_MS: MIN_DISPLAY_MS,
    SCENE_SWITCH_MS: SCENE_SWITCH_MS,
    FADE_MS: FADE_MS,
    REMOVE_AFTER_MS: REMOVE_AFTER_MS,
    progressAt: progressAt,
    percentAt: percentAt,
    statusAt: statusAt,
    chooseScenes: chooseScenes,
    remainingAt: remainingAt,
  };

  if (typeof document === 'undefined') return;
  const splash = document.getElementById('appSplash');
  if (splash === null) return;

  const start = performance.now();
  let loaded = false;
  let resolved = false;
  let finished = false;

  const bar = document.getElementById('splashProgressBar');
  const value = document.getElementById('splashProgressValue');
  const status = document.getElementById('splashStatusText');
  const scenes = splash.querySelectorAll('.production-splash-scene');

  const choice = chooseScenes(Math.random, scenes.length);
  let activeScene = choice.first;
  if (scenes.length > 0) {
    scenes[activeScene].classList.add('active');
    setTimeout(function () {
      scenes[activeScene].classList.remove('active');
      activeScene = choice.second;
      scenes[activeScene].classList.add('active');
    }, SCENE_SWITCH_MS);
  }

  function elapsedNow() {
    return performance.now() - start;
  }

  function frame() {
    const elapsed = Math.min(MIN_DISPLAY_MS, elapsedNow());
    const percent = percentAt(elapsed);
    if (bar !== null) bar.style.width = percent + '%';
    if (value !== null) value.textContent = percent + '%';
    const text = statusAt(elapsed);
    if (status !== null && status.textContent !== text) status.textContent = text;
    if (elapsed < MIN_DISPLAY_MS && !finished) requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);

  function close() {
    if (!splash.isConnected) return;
    splash.classList.add('closing');
    setTimeout(function () {
      splash.remove();
      // This script lives as long as the page and holds the scenes: without their sources the
      // engine can let go of two decoded full-window pictures (about 16 MiB).
      scenes.forEach(function (scene) {
        scene.removeAttribute('src');
      });
    }, REMOVE_AFTER_MS);
  }

  function finishCheck() {
    if (finished) return;
    if (!loaded || !resolved) return;
    const missing = remainingAt(elapsedNow());
    if (missing > 0) {
      setTimeout(finishCheck, Math.ceil(missing));
      return;
    }
    finished = true;
    close();
  }

  function onLoaded() {
    loaded = true;
    setTimeout(finishCheck, Math.ceil(remainingAt(elapsedNow())));
  }

  document.addEventListener('DOMContentLoaded', onLoaded, { once: true });
  window.addEventListener('load', onLoaded, { once: true });

  window.vrSplashResolve = function () {
    resolved = true;
    finishCheck();
  };
})();
