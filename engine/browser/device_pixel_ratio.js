// SDL sizes the canvas by the pixel ratio it reads here. Past 2 a phone gains little: the game's art
// is made for a 720 x 1280 canvas, which a phone's 360-430 CSS pixels across already pass at 2, so
// a third pixel a side would sharpen only text, at 2.25 times the pixels filled every frame (and
// the battery and heat that go with them). Desktop ratios below 2 (1.25, 1.5) are kept as they are.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio__sig: "d",
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == "number" && devicePixelRatio) || 1.0;
    return Math.min(ratio, 2.0);
  },
});
