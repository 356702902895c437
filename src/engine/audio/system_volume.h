#pragma once
// ALSA's mapped volume scale (the one its own mixer programs show), between a control's dB values
// (hundredths of a dB) and 0..1.

namespace audio::detail {

double MappedFromDb(long db, long min, long max);
long DbFromMapped(double volume, long min, long max);

}  // namespace audio::detail
