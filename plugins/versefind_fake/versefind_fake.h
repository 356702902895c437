#pragma once
// What the test plug-in does, for the tests that load it. Behaviour is chosen by the artist text:
//   "never": answers nothing;  "late": answers after 300 ms;  "none": answers without a file;
//   "untimed": its first candidate holds no timed line, later ones do;  "untimed-all": none ever does;
//   anything else: writes the file and answers at once (from its own thread, as a real one would).
// The lyrics are "Artist - Title.lrc" ("/" in the name written "_"): "[NO:n]" (the candidate's number,
// from 1) and two timed lines naming the candidate: "[00:00.50]candidate <index> first line",
// "[00:02.00]candidate <index> second line". The cover is "<Album> cover.png", 16 x 16 opaque kFakeCoverRgb.
// With TAVIX_VERSEFIND_LOG set, each call appends a line to that file:
//   "LRC <artist>|<title>|<folder>|<candidate index>" or "COVER <artist>|<title>|<album>|<folder>".

inline constexpr unsigned kFakeCoverRgb = 0xFF00FF;
inline constexpr char kFakeLogVariable[] = "TAVIX_VERSEFIND_LOG";
