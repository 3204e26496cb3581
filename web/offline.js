// Every page of the site registers the service worker that keeps the site
// for offline use. Browsers allow one only on a secure origin (HTTPS, or
// localhost and 127.0.0.1); elsewhere the pages work online only.
"use strict";
if ("serviceWorker" in navigator) navigator.serviceWorker.register("service-worker.js").catch(() => {});
