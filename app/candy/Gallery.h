#pragma once
// The art gallery (`candy --gallery`): every piece kind plain and as each special, with each
// action; every cell and overlay kind; the frame pieces; the digit fonts; and a frame of each
// effect. Effects stop for a moment at their most telling frame, so a headless snapshot
// catches them there.
namespace engine {
class Scene;
}

engine::Scene* createGalleryScene();
