// The 3D page of a count: inflates three.js and the model's triangles that
// the page carries, draws the model with its holes marked and labelled,
// builds the chart's table, and ties the two together. Nothing is fetched.
// Once drawn, <html> carries data-ready="1" and data-holes (the holes
// marked); data-selected names the hole selected.
"use strict";
(function () {
  const root = document.documentElement;
  const data = JSON.parse(document.getElementById("orvelt-data").textContent);

  // Colours of the groups, by their letters in the order the chart has them.
  const PALETTE = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#17becf", "#8c564b",
                   "#e377c2", "#7f7f00", "#393b79", "#637939", "#843c39"];
  const letterColour = new Map();
  for (const h of data.holes)
    if (!letterColour.has(h.letters)) letterColour.set(h.letters, PALETTE[letterColour.size % PALETTE.length]);

  function bytesOf(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  async function inflated(bytes) {
    if (typeof DecompressionStream === "undefined")
      throw new Error("this browser cannot unpack the page (it has no DecompressionStream): open it in a newer one");
    // Written straight into the stream: a Blob would go through the browser's own process.
    const stream = new DecompressionStream("deflate");
    const writer = stream.writable.getWriter();
    writer.write(bytes);
    writer.close();
    const reader = stream.readable.getReader(), parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      size += value.length;
    }
    const out = new Uint8Array(size);
    let at = 0;
    for (const p of parts) { out.set(p, at); at += p.length; }
    return out;
  }

  async function loadThree() {
    const packed = document.getElementById("three-js");
    const code = new TextDecoder().decode(await inflated(bytesOf(packed.textContent.trim())));
    const script = document.createElement("script");
    script.text = code;
    document.head.appendChild(script);
    if (!window.THREE) throw new Error("three.js did not load");
    return window.THREE;
  }

  function element(tag, attributes, text) {
    const e = document.createElement(tag);
    for (const k in attributes || {}) e.setAttribute(k, attributes[k]);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // ---- the page's frame: header, view, table ----

  function buildFrame() {
    const header = element("header");
    header.appendChild(element("h1", {}, data.title));
    header.appendChild(element("span", { class: "sub" }, data.subtitle));
    const tools = element("div", { class: "tools" });
    const label = element("label", {}, "Setup ");
    const setup = element("select", { id: "setup" });
    setup.appendChild(element("option", { value: "" }, "all setups"));
    for (const s of data.setups) setup.appendChild(element("option", { value: s.name }, s.name));
    label.appendChild(setup);
    tools.appendChild(label);
    tools.appendChild(element("button", { id: "fit", title: "Show the whole part (F)" }, "Fit"));
    tools.appendChild(element("span", { class: "unit" }, "unit: " + (data.unit || "not stated")));
    header.appendChild(tools);
    const main = element("main");
    const view = element("div", { id: "view" });
    view.appendChild(element("div", { id: "labels" }));
    const legend = element("div", { id: "legend" });
    for (const d of data.datums) legend.appendChild(element("p", {}, d.text));
    legend.appendChild(element("p", {}, "Drag to turn, right-drag or shift-drag to pan, wheel to zoom; " +
                                        "click a hole or a row to select it."));
    view.appendChild(legend);
    main.appendChild(view);
    const aside = element("aside");
    aside.appendChild(buildTable());
    main.appendChild(aside);
    document.body.appendChild(header);
    document.body.appendChild(main);
    return view;
  }

  const rows = [];
  function buildTable() {
    const table = element("table", { id: "chart" });
    const head = element("tr");
    for (const c of data.columns) head.appendChild(element("th", {}, c));
    const thead = element("thead");
    thead.appendChild(head);
    table.appendChild(thead);
    const body = element("tbody");
    data.holes.forEach((h, i) => {
      const tr = element("tr", { class: "hole", "data-tag": h.tag });
      h.cells.forEach((text, c) => {
        const td = element("td", c === 2 || c === 3 ? { class: "num" } : {});
        if (c === 0) {
          const dot = element("span", { class: "swatch" });
          dot.style.background = letterColour.get(h.letters);
          td.appendChild(dot);
          td.appendChild(document.createTextNode(text));
        } else {
          td.textContent = text;
        }
        tr.appendChild(td);
      });
      if (h.notes.length) {
        const td = tr.lastChild;
        td.appendChild(element("div", { class: "notes" + (h.warn ? "" : " ok") }, h.notes.join("; ")));
      }
      tr.addEventListener("click", () => select(i, true));
      rows.push(tr);
      body.appendChild(tr);
    });
    table.appendChild(body);
    return table;
  }

  // How long each step of opening took, in ms from the page's start: for
  // the benchmark.
  const timings = {};
  function mark(step) { timings[step] = Math.round(performance.now()); }

  // ---- the scene ----

  let THREE, renderer, scene, camera, view, canvas;
  const model = { centre: null, radius: 1 };
  let faceEnds = null, holeOfFace = null, meshObject = null, positions = null, indices = null;
  let rings = null, arrows = null, highlight = null;
  const labels = [], axisLabels = [];
  let selected = -1, setupShown = "";

  function vec(a) { return new THREE.Vector3(a[0], a[1], a[2]); }

  function decodeMesh(m, bytes) {
    const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    let at = 0;
    const steps = new Uint16Array(buffer, at, m.vertices * 3);
    at += Math.ceil(m.vertices * 3 * 2 / 4) * 4;
    const IndexArray = m.index_bytes === 2 ? Uint16Array : Uint32Array;
    const index = new IndexArray(buffer, at, m.triangles * 3);
    at += Math.ceil(m.triangles * 3 * m.index_bytes / 4) * 4;
    const edges = new IndexArray(buffer, at, m.edges * 2);
    at += Math.ceil(m.edges * 2 * m.index_bytes / 4) * 4;
    const ends = new Uint32Array(buffer, at, m.faces);
    const points = new Float32Array(m.vertices * 3);
    for (let i = 0; i < points.length; ++i) points[i] = m.min[i % 3] + steps[i] * m.step[i % 3];
    return { index, edges, ends, points };
  }

  async function addModel() {
    const m = data.mesh;
    if (!m) return addCircles();
    let bytes = bytesOf(m.data);
    if (m.deflated) bytes = await inflated(bytes);
    mark("triangles inflated");
    const decoded = decodeMesh(m, bytes);
    positions = decoded.points;
    indices = decoded.index;
    faceEnds = decoded.ends;
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute("position", new THREE.BufferAttribute(positions, 3));
    geometry.setIndex(new THREE.BufferAttribute(indices, 1));
    geometry.computeVertexNormals();
    geometry.computeBoundingSphere();
    const material = new THREE.MeshLambertMaterial({ color: 0xb9c1ca,
      side: THREE.DoubleSide, polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1 });
    meshObject = new THREE.Mesh(geometry, material);
    scene.add(meshObject);
    const edges = new THREE.BufferGeometry();
    edges.setAttribute("position", geometry.getAttribute("position"));
    edges.setIndex(new THREE.BufferAttribute(decoded.edges, 1));
    scene.add(new THREE.LineSegments(edges, new THREE.LineBasicMaterial({ color: 0x3b434c })));
    holeOfFace = new Int32Array(faceEnds.length + 1).fill(-1);
    data.holes.forEach((h, i) => { for (const f of h.faces) if (f >= 1 && f <= faceEnds.length) holeOfFace[f] = i; });
    model.centre = geometry.boundingSphere.center.clone();
    model.radius = geometry.boundingSphere.radius || 1;
  }

  // A part file has no faces: its circles and arcs are drawn faintly.
  function addCircles() {
    const points = [];
    const box = new THREE.Box3();
    for (const [c, x, y, r, start, end] of data.circles) {
      const centre = vec(c), xa = vec(x), ya = vec(y);
      const span = end - start, n = Math.max(8, Math.ceil(48 * Math.abs(span) / (2 * Math.PI)));
      let prev = null;
      for (let i = 0; i <= n; ++i) {
        const a = start + span * i / n;
        const p = centre.clone().addScaledVector(xa, r * Math.cos(a)).addScaledVector(ya, r * Math.sin(a));
        box.expandByPoint(p);
        if (prev) points.push(prev.x, prev.y, prev.z, p.x, p.y, p.z);
        prev = p;
      }
    }
    for (const h of data.holes) box.expandByPoint(vec(h.entry));
    if (points.length) {
      const g = new THREE.BufferGeometry();
      g.setAttribute("position", new THREE.BufferAttribute(new Float32Array(points), 3));
      scene.add(new THREE.LineSegments(g, new THREE.LineBasicMaterial({ color: 0x8a939d })));
    }
    const sphere = box.isEmpty() ? new THREE.Sphere(new THREE.Vector3(), 1) : box.getBoundingSphere(new THREE.Sphere());
    model.centre = sphere.center;
    model.radius = Math.max(sphere.radius, 1e-6);
  }

  // Two unit vectors across `axis`.
  function across(axis) {
    const helper = Math.abs(axis.x) < 0.9 ? new THREE.Vector3(1, 0, 0) : new THREE.Vector3(0, 1, 0);
    const u = new THREE.Vector3().crossVectors(axis, helper).normalize();
    const v = new THREE.Vector3().crossVectors(axis, u).normalize();
    return [u, v];
  }

  // Every hole's ring at its entry, in its group's colour, and an arrow in
  // front of the entry pointing into the hole: the side it is drilled from.
  // One object for all rings and one for all arrows, so that a part with
  // thousands of holes draws as fast as one with ten.
  function addHoleMarks() {
    const SIDES = 32;
    const ring = new Float32Array(data.holes.length * SIDES * 6);
    const ringColour = new Float32Array(ring.length);
    const entered = data.holes.filter((h) => h.entry_known).length;
    const cone = new THREE.ConeGeometry(0.5, 1, 12);
    cone.translate(0, -0.5, 0);  // tip at the origin, body along -Y
    cone.rotateX(-Math.PI / 2);  // body along +Z
    arrows = new THREE.InstancedMesh(cone, new THREE.MeshBasicMaterial({ color: 0xffffff }), Math.max(entered, 1));
    arrows.count = entered;
    const matrix = new THREE.Matrix4(), q = new THREE.Quaternion(), z = new THREE.Vector3(0, 0, 1);
    let a = 0;
    data.holes.forEach((h, i) => {
      const centre = vec(h.entry), axis = vec(h.axis).normalize(), [u, v] = across(axis);
      const r = Math.max(h.diameter / 2, model.radius * 1e-3);
      const colour = new THREE.Color(letterColour.get(h.letters));
      for (let s = 0; s < SIDES; ++s) {
        for (let e = 0; e < 2; ++e) {
          const t = 2 * Math.PI * (s + e) / SIDES;
          const p = centre.clone().addScaledVector(u, r * Math.cos(t)).addScaledVector(v, r * Math.sin(t));
          const at = (i * SIDES + s) * 6 + e * 3;
          ring[at] = p.x; ring[at + 1] = p.y; ring[at + 2] = p.z;
        }
      }
      h.index = i;
      h.ring = r;
      if (h.entry_known) {
        // The tip a little in front of the entry, the body further out.
        const length = Math.max(2 * r, model.radius * 0.04);
        const tip = centre.clone().addScaledVector(axis, -0.15 * length);
        q.setFromUnitVectors(z, axis.clone().negate());
        matrix.compose(tip, q, new THREE.Vector3(length * 0.45, length * 0.45, length));
        arrows.setMatrixAt(a, matrix);
        arrows.setColorAt(a, colour);
        h.arrow = a++;
      }
    });
    const g = new THREE.BufferGeometry();
    g.setAttribute("position", new THREE.BufferAttribute(ring, 3));
    g.setAttribute("color", new THREE.BufferAttribute(ringColour, 3));
    rings = new THREE.LineSegments(g, new THREE.LineBasicMaterial({ vertexColors: true }));
    rings.renderOrder = 2;
    scene.add(rings);
    if (entered) scene.add(arrows);
    addFindingRings(SIDES);
    colourMarks();
  }

  // A wider ring, in dashes, round each hole with a near miss or a PMI
  // finding: orange where one says the rounding decided it or the model
  // contradicts its callout, green where the PMI agrees.
  function addFindingRings(SIDES) {
    const points = [], colours = [];
    const warn = new THREE.Color(0xff8c00), ok = new THREE.Color(0x2e9d4f);
    for (const h of data.holes) {
      if (!h.notes.length) continue;
      const centre = vec(h.entry), [u, v] = across(vec(h.axis).normalize()), r = h.ring * 1.45;
      const c = h.warn ? warn : ok;
      for (let s = 0; s < SIDES; s += 2)
        for (let e = 0; e < 2; ++e) {
          const t = 2 * Math.PI * (s + e) / SIDES;
          const p = centre.clone().addScaledVector(u, r * Math.cos(t)).addScaledVector(v, r * Math.sin(t));
          points.push(p.x, p.y, p.z);
          colours.push(c.r, c.g, c.b);
        }
    }
    if (!points.length) return;
    const g = new THREE.BufferGeometry();
    g.setAttribute("position", new THREE.BufferAttribute(new Float32Array(points), 3));
    g.setAttribute("color", new THREE.BufferAttribute(new Float32Array(colours), 3));
    scene.add(new THREE.LineSegments(g, new THREE.LineBasicMaterial({ vertexColors: true })));
  }

  // Marks in their colours; those of holes outside the setup shown faded.
  function colourMarks() {
    const SIDES = 32, colours = rings.geometry.getAttribute("color");
    const faded = new THREE.Color(0xc7ccd2);
    data.holes.forEach((h, i) => {
      const c = new THREE.Color(letterColour.get(h.letters));
      if (setupShown && h.setup !== setupShown) c.lerp(faded, 0.8);
      for (let k = 0; k < SIDES * 2; ++k) colours.setXYZ(i * SIDES * 2 + k, c.r, c.g, c.b);
      if (h.arrow !== undefined) arrows.setColorAt(h.arrow, c);
    });
    colours.needsUpdate = true;
    if (arrows.instanceColor) arrows.instanceColor.needsUpdate = true;
  }

  // The datum of each count with its X, Y and Z, and an arrow toward the
  // part from the side of each setup.
  function addAxes() {
    const size = model.radius * 0.18;
    const colours = [0xc62828, 0x2e7d32, 0x1565c0];
    const drawn = [];
    for (const d of data.datums) {
      const at = vec(d.at);
      // Counts of several directions often share their datum: one triad, the first count's.
      if (drawn.some((p) => p.distanceTo(at) <= model.radius * 1e-6)) continue;
      drawn.push(at);
      for (let k = 0; k < 3; ++k) {
        const dir = new THREE.Vector3(d.axes[3 * k], d.axes[3 * k + 1], d.axes[3 * k + 2]).normalize();
        scene.add(new THREE.ArrowHelper(dir, at, size, colours[k], size * 0.22, size * 0.12));
        axisLabels.push({ at: at.clone().addScaledVector(dir, size * 1.12), text: "XYZ"[k] });
      }
      axisLabels.push({ at: at.clone(), text: "datum", below: true });
    }
    for (const s of data.setups) {
      const toward = vec(s.toward).normalize();
      const from = model.centre.clone().addScaledVector(toward, model.radius * 1.25);
      scene.add(new THREE.ArrowHelper(toward.clone().negate(), from, model.radius * 0.2, 0x59636e,
                                      model.radius * 0.05, model.radius * 0.03));
      axisLabels.push({ at: from.clone().addScaledVector(toward, model.radius * 0.04), text: s.name });
    }
    const layer = document.getElementById("labels");
    for (const l of axisLabels) {
      l.element = element("div", { class: "axis" }, l.text);
      layer.appendChild(l.element);
    }
  }

  function addLabels() {
    const layer = document.getElementById("labels");
    data.holes.forEach((h, i) => {
      const e = element("div", { class: "tag" + (h.warn ? " warn" : ""), "data-tag": h.tag }, h.tag);
      e.style.display = "none";  // until placed
      e.style.background = letterColour.get(h.letters);
      if (h.notes.length) e.title = h.notes.join("\n");
      e.addEventListener("click", (event) => { event.stopPropagation(); select(i, false); });
      layer.appendChild(e);
      labels.push(e);
    });
  }

  // ---- the camera and its controls ----

  const look = { target: null, distance: 1 };

  function placeCamera() {
    const offset = new THREE.Vector3(0, 0, 1).applyQuaternion(camera.quaternion).multiplyScalar(look.distance);
    camera.position.copy(look.target).add(offset);
    camera.near = Math.max(look.distance - model.radius * 3, look.distance * 1e-3, model.radius * 1e-4);
    camera.far = look.distance + model.radius * 4;
    camera.updateProjectionMatrix();
    camera.updateMatrixWorld();
  }

  function fitDistance() {
    const fov = THREE.MathUtils.degToRad(camera.fov);
    const fit = Math.min(fov, 2 * Math.atan(Math.tan(fov / 2) * camera.aspect));
    return model.radius * 1.15 / Math.sin(fit / 2);
  }

  // The camera turned to look from `toward` (unit, from the target to the
  // viewer) with the world's Z (or Y) kept up where it can be.
  function orientation(toward) {
    const z = toward.clone().normalize();
    let up = new THREE.Vector3(0, 0, 1);
    if (Math.abs(z.dot(up)) > 0.95) up = new THREE.Vector3(0, 1, 0);
    const x = new THREE.Vector3().crossVectors(up, z).normalize();
    const y = new THREE.Vector3().crossVectors(z, x);
    return new THREE.Quaternion().setFromRotationMatrix(new THREE.Matrix4().makeBasis(x, y, z));
  }

  let motion = null;
  function moveTo(target, quaternion, distance) {
    motion = { from: { t: look.target.clone(), q: camera.quaternion.clone(), d: look.distance },
               to: { t: target.clone(), q: quaternion.clone(), d: distance }, start: performance.now() };
    root.dataset.moving = "1";
    requestDraw();
  }

  function stepMotion(now) {
    if (!motion) return;
    const k = Math.min(1, (now - motion.start) / 450), s = k * k * (3 - 2 * k);
    look.target.lerpVectors(motion.from.t, motion.to.t, s);
    camera.quaternion.slerpQuaternions(motion.from.q, motion.to.q, s);
    look.distance = motion.from.d + (motion.to.d - motion.from.d) * s;
    if (k >= 1) { motion = null; delete root.dataset.moving; } else requestDraw();
  }

  function fit() { moveTo(model.centre, camera.quaternion, fitDistance()); }

  function attachControls() {
    let drag = null;
    canvas.addEventListener("contextmenu", (e) => e.preventDefault());
    canvas.addEventListener("pointerdown", (e) => {
      canvas.setPointerCapture(e.pointerId);
      drag = { x: e.clientX, y: e.clientY, moved: 0, pan: e.button === 2 || e.button === 1 || e.shiftKey };
      motion = null;
      delete root.dataset.moving;
    });
    canvas.addEventListener("pointermove", (e) => {
      if (!drag) return;
      const dx = e.clientX - drag.x, dy = e.clientY - drag.y;
      drag.x = e.clientX; drag.y = e.clientY; drag.moved += Math.abs(dx) + Math.abs(dy);
      if (drag.moved < 3) return;
      canvas.classList.add("dragging");
      if (drag.pan) {
        const perPixel = 2 * look.distance * Math.tan(THREE.MathUtils.degToRad(camera.fov) / 2) / canvas.clientHeight;
        const right = new THREE.Vector3(1, 0, 0).applyQuaternion(camera.quaternion);
        const up = new THREE.Vector3(0, 1, 0).applyQuaternion(camera.quaternion);
        look.target.addScaledVector(right, -dx * perPixel).addScaledVector(up, dy * perPixel);
      } else {
        const speed = 2 * Math.PI / Math.max(canvas.clientWidth, canvas.clientHeight);
        const up = new THREE.Vector3(0, 1, 0).applyQuaternion(camera.quaternion);
        const right = new THREE.Vector3(1, 0, 0).applyQuaternion(camera.quaternion);
        const turn = new THREE.Quaternion().setFromAxisAngle(up, -dx * speed)
          .multiply(new THREE.Quaternion().setFromAxisAngle(right, -dy * speed));
        camera.quaternion.premultiply(turn);
      }
      requestDraw();
    });
    canvas.addEventListener("pointerup", (e) => {
      canvas.classList.remove("dragging");
      if (drag && drag.moved < 3 && e.button === 0) pick(e);
      drag = null;
    });
    canvas.addEventListener("wheel", (e) => {
      e.preventDefault();
      look.distance = Math.min(Math.max(look.distance * Math.exp(e.deltaY * 0.0012), model.radius * 0.01),
                               model.radius * 40);
      requestDraw();
    }, { passive: false });
    document.getElementById("fit").addEventListener("click", fit);
    document.addEventListener("keydown", (e) => {
      if ((e.key === "f" || e.key === "F") && e.target.tagName !== "SELECT") fit();
    });
    document.getElementById("setup").addEventListener("change", (e) => showSetup(e.target.value));
  }

  // ---- selection ----

  // The hole under the pointer: a hole face of the model hit first, else
  // the nearest entry disc in front of the model.
  function pick(e) {
    const rect = canvas.getBoundingClientRect();
    const ndc = new THREE.Vector2((e.clientX - rect.left) / rect.width * 2 - 1, -(e.clientY - rect.top) / rect.height * 2 + 1);
    const ray = new THREE.Raycaster();
    ray.setFromCamera(ndc, camera);
    let modelHit = Infinity, modelHole = -1;
    if (meshObject) {
      const hits = ray.intersectObject(meshObject, false);
      if (hits.length) {
        modelHit = hits[0].distance;
        modelHole = holeOfFace[faceOf(hits[0].faceIndex)];
      }
    }
    if (modelHole >= 0) return select(modelHole, false);
    const perPixel = 2 * Math.tan(THREE.MathUtils.degToRad(camera.fov) / 2) / canvas.clientHeight;
    let best = -1, bestDistance = Infinity;
    data.holes.forEach((h, i) => {
      const centre = vec(h.entry), normal = vec(h.axis).normalize();
      const denominator = normal.dot(ray.ray.direction);
      let t, off;
      if (Math.abs(denominator) > 1e-6) {
        t = normal.dot(centre.clone().sub(ray.ray.origin)) / denominator;
        off = ray.ray.at(t, new THREE.Vector3()).distanceTo(centre);
      } else {
        t = centre.clone().sub(ray.ray.origin).dot(ray.ray.direction);
        off = ray.ray.distanceToPoint(centre);
      }
      const reach = h.ring + 4 * perPixel * Math.max(t, 0);
      if (t > 0 && off <= reach && t <= modelHit + model.radius * 0.02 && t < bestDistance) { best = i; bestDistance = t; }
    });
    if (best >= 0) select(best, false);
  }

  function faceOf(triangle) {
    let lo = 0, hi = faceEnds.length - 1;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (faceEnds[mid] > triangle) hi = mid; else lo = mid + 1;
    }
    return lo + 1;
  }

  // The selected hole's faces drawn bright over the model, and a wide ring.
  function showHighlight(h) {
    if (highlight) { scene.remove(highlight); highlight.traverse((o) => o.geometry && o.geometry.dispose()); }
    highlight = new THREE.Group();
    const colour = new THREE.Color(0xffc400);
    if (meshObject && h.faces.length) {
      const tri = [];
      for (const f of h.faces) {
        if (f < 1 || f > faceEnds.length) continue;
        for (let t = f === 1 ? 0 : faceEnds[f - 2]; t < faceEnds[f - 1]; ++t)
          for (let k = 0; k < 3; ++k) {
            const v = indices[3 * t + k];
            tri.push(positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]);
          }
      }
      const g = new THREE.BufferGeometry();
      g.setAttribute("position", new THREE.BufferAttribute(new Float32Array(tri), 3));
      highlight.add(new THREE.Mesh(g, new THREE.MeshBasicMaterial({ color: colour, side: THREE.DoubleSide,
        transparent: true, opacity: 0.85, depthTest: false })));
    }
    const axis = vec(h.axis).normalize();
    const torus = new THREE.Mesh(new THREE.TorusGeometry(h.ring * 1.25, Math.max(h.ring * 0.12, model.radius * 0.002), 8, 48),
                                 new THREE.MeshBasicMaterial({ color: colour, depthTest: false }));
    torus.quaternion.setFromUnitVectors(new THREE.Vector3(0, 0, 1), axis);
    torus.position.copy(vec(h.entry));
    highlight.add(torus);
    highlight.renderOrder = 3;
    highlight.traverse((o) => { o.renderOrder = 3; });
    scene.add(highlight);
  }

  function select(i, fromRow) {
    if (selected >= 0) { rows[selected].classList.remove("selected"); labels[selected].classList.remove("selected"); }
    selected = i;
    const h = data.holes[i];
    rows[i].classList.add("selected");
    labels[i].classList.add("selected");
    if (!fromRow) rows[i].scrollIntoView({ block: "nearest" });
    root.dataset.selected = h.tag;
    showHighlight(h);
    // Turned toward the viewer: looking into the hole from its entry side.
    const toward = vec(h.axis).normalize().negate();
    const distance = Math.min(look.distance, fitDistance());
    moveTo(vec(h.entry), orientation(toward), distance);
  }

  function showSetup(name) {
    setupShown = name;
    data.holes.forEach((h, i) => {
      const dim = name !== "" && h.setup !== name;
      rows[i].classList.toggle("dim", dim);
      labels[i].classList.toggle("dim", dim);
    });
    colourMarks();
    const s = data.setups.find((x) => x.name === name);
    if (s) moveTo(model.centre, orientation(vec(s.toward)), fitDistance());
    else requestDraw();
    root.dataset.setup = name;
  }

  // ---- drawing ----

  let drawPending = false;
  function requestDraw() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame((now) => { drawPending = false; draw(now); });
  }

  function resize() {
    const w = view.clientWidth, h = view.clientHeight;
    renderer.setSize(w, h, false);
    camera.aspect = w / Math.max(h, 1);
    requestDraw();
  }

  // The view's size, read once per frame: reading it between writes to the
  // labels' styles would lay the page out again for every label.
  const viewSize = { width: 1, height: 1 };
  function toScreen(p) {
    const screen = p.clone().project(camera);
    return { x: (screen.x + 1) / 2 * viewSize.width, y: (1 - screen.y) / 2 * viewSize.height, z: screen.z };
  }

  // Labels beside their rings, hidden where the hole faces away or is
  // behind the camera, and where a label already shown would be covered:
  // the selected hole's first, then in the chart's order. A part with
  // thousands of holes shows as many as the view has room for.
  function placeLabels() {
    const eye = camera.position, CELL_W = 24, CELL_H = 18, taken = new Set();
    const order = data.holes.map((_, i) => i);
    if (selected >= 0) { order.splice(selected, 1); order.unshift(selected); }
    for (const i of order) {
      const h = data.holes[i], e = labels[i], at = vec(h.entry);
      const facing = !h.entry_known || vec(h.axis).dot(at.clone().sub(eye)) > 0 || i === selected;
      const s = toScreen(at);
      let visible = facing && s.z < 1 && s.x > -50 && s.y > -30 && s.x < viewSize.width + 10 &&
                    s.y < viewSize.height + 30;
      const x = Math.round(s.x + 6), y = Math.round(s.y - 20);
      if (visible) {
        const cells = [];
        const width = 10 + 8 * h.tag.length + (h.warn ? 10 : 0);
        for (let cx = Math.floor(x / CELL_W); cx <= Math.floor((x + width) / CELL_W); ++cx)
          for (let cy = Math.floor(y / CELL_H); cy <= Math.floor((y + 16) / CELL_H); ++cy) cells.push(cx + "," + cy);
        visible = i === selected || !cells.some((c) => taken.has(c));
        if (visible) for (const c of cells) taken.add(c);
      }
      e.style.display = visible ? "" : "none";
      if (visible) e.style.transform = `translate(${x}px, ${y}px)`;
    }
    for (const l of axisLabels) {
      const s = toScreen(l.at);
      l.element.style.display = s.z < 1 ? "" : "none";
      l.element.style.transform = `translate(${Math.round(s.x + 4)}px, ${Math.round(s.y + (l.below ? 4 : -16))}px)`;
    }
  }

  function draw(now) {
    stepMotion(now);
    viewSize.width = canvas.clientWidth;
    viewSize.height = canvas.clientHeight;
    placeCamera();
    light.position.copy(camera.position);
    renderer.render(scene, camera);
    placeLabels();
  }

  // The first view: from the side most holes are drilled from, turned a
  // little, so that the part's depth shows and most entries face the viewer.
  function firstView() {
    const side = new THREE.Vector3(1, -1.3, 1.1).normalize();
    const counts = new Map();
    for (const h of data.holes) counts.set(h.setup, (counts.get(h.setup) || 0) + 1);
    let best = null;
    for (const s of data.setups) if (!best || counts.get(s.name) > counts.get(best.name)) best = s;
    if (!best) return side;
    const base = vec(best.toward).normalize();
    const tilt = side.clone().addScaledVector(base, -side.dot(base));
    if (tilt.lengthSq() < 1e-6) tilt.set(0.3, -0.4, 0).addScaledVector(base, -base.dot(new THREE.Vector3(0.3, -0.4, 0)));
    return base.addScaledVector(tilt.normalize(), 0.75).normalize();
  }

  let light;
  async function start() {
    view = buildFrame();
    mark("script started");
    THREE = await loadThree();
    mark("three.js loaded");
    renderer = new THREE.WebGLRenderer({ antialias: false, alpha: true, preserveDrawingBuffer: true });
    renderer.setPixelRatio(window.devicePixelRatio || 1);
    canvas = renderer.domElement;
    canvas.tabIndex = 0;
    view.insertBefore(canvas, view.firstChild);
    scene = new THREE.Scene();
    scene.add(new THREE.HemisphereLight(0xffffff, 0x8b939c, 0.75));
    light = new THREE.DirectionalLight(0xffffff, 0.55);
    scene.add(light);
    camera = new THREE.PerspectiveCamera(30, 1, 0.1, 1000);
    await addModel();
    mark("model built");
    addHoleMarks();
    addAxes();
    addLabels();
    mark("holes marked");
    look.target = model.centre.clone();
    camera.quaternion.copy(orientation(firstView()));
    attachControls();
    new ResizeObserver(resize).observe(view);
    const w = view.clientWidth, hgt = view.clientHeight;
    renderer.setSize(w, hgt, false);
    camera.aspect = w / Math.max(hgt, 1);
    look.distance = fitDistance();
    draw(performance.now());
    requestAnimationFrame(() => {
      mark("first frame");
      root.dataset.holes = String(data.holes.length);
      root.dataset.ready = "1";
    });
  }

  // For checks from outside: where a hole's entry is on the screen, in the
  // page's coordinates.
  window.orveltPage = {
    timings,
    screenPoint(tag) {
      const h = data.holes.find((x) => x.tag === tag);
      if (!h) return null;
      viewSize.width = canvas.clientWidth;
      viewSize.height = canvas.clientHeight;
      const rect = canvas.getBoundingClientRect(), s = toScreen(vec(h.entry));
      return { x: rect.left + s.x, y: rect.top + s.y };
    },
    select(tag) { const i = data.holes.findIndex((x) => x.tag === tag); if (i >= 0) select(i, false); },
  };

  start().catch((error) => {
    const box = document.getElementById("view") || document.body;
    box.appendChild(element("div", { id: "message" }, "The model could not be drawn: " + error.message));
    root.dataset.error = error.message;
    console.error(error);
  });
})();
