// Linked with --js-library: the page's replacements for Emscripten's own imports.
mergeInto(LibraryManager.library, {
  // fsync. With Asyncify, Emscripten's own one syncs the whole IndexedDB folder while
  // the game waits, from inside SQLite's commit: a sleep in the middle of a frame, on a
  // stack that is not made resumable (only the frame wait is, asyncify-stack.txt).
  // In the page the files live in memory until the end of the frame, when the save
  // is copied to IndexedDB (Page.cpp, page.js): a commit is kept from there on.
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    return 0;
  },
});
