// Reads artist, title, album, track, genre and year of every file given, once with Tavix's ID3v2
// reader and once with TagLib, and prints both times and their ratio.
#include "metadata/id3v2_tag.h"

#include <QString>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tstring.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Both readers fold their six fields into this, so neither can skip work.
size_t sink = 0;

double TavixPass(const std::vector<QString>& files)
{
    const auto start = Clock::now();
    metadata::TID3v2 tag;
    for (const QString& f : files) {
        tag.ReadFromFile(f);
        sink += size_t(tag.Artist.size() + tag.Title.size() + tag.Album.size() + tag.TrackString.size() +
                       tag.Genre.size() + tag.Year.size());
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double TagLibPass(const std::vector<std::string>& files)
{
    const auto start = Clock::now();
    for (const std::string& f : files) {
        TagLib::MPEG::File file(f.c_str(), false);
        if (TagLib::ID3v2::Tag* t = file.ID3v2Tag()) {
            sink += t->artist().size() + t->title().size() + t->album().size() + t->genre().size();
            sink += t->track() + t->year();
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: tags_bench FILE...\n", stderr);
        return 2;
    }
    std::vector<QString> qfiles;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        files.emplace_back(argv[i]);
        qfiles.push_back(QString::fromLocal8Bit(argv[i]));
    }
    // One warm-up pass each so both read from the page cache; then the best of three.
    TavixPass(qfiles);
    TagLibPass(files);
    double tavix = 1e9, taglib = 1e9;
    for (int round = 0; round < 3; ++round) {
        tavix = std::min(tavix, TavixPass(qfiles));
        taglib = std::min(taglib, TagLibPass(files));
    }
    std::printf("files:  %zu\n", files.size());
    std::printf("tavix:  %.3f s\n", tavix);
    std::printf("taglib: %.3f s\n", taglib);
    std::printf("ratio tavix/taglib: %.2f\n", tavix / taglib);
    std::fprintf(stderr, "(checksum %zu)\n", sink);
    return 0;
}
