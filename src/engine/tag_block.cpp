/*
 * Reads a file's MP4 tag strings through a decoding stream and copies them, each with its
 * terminator, into one block.
 */
#include "engine/tag_block.h"

#include "engine/audio/audio.h"
#include "platform/file_name.h"

#include <cstring>

namespace engine {

bool Mp4TagBlock(const QString& path, QByteArray& block)
{
    block.clear();
    const QByteArray name = platform::FileNameBytes(path);
    const audio::HSTREAM channel = audio::StreamCreateFile(0, name.constData(), 0, 0, audio::STREAM_DECODE | audio::UNICODE);
    if (!channel)
        return false;
    // When there are no MP4 tags the block is just the closing zero byte; the stream is freed
    // either way.
    if (const char* tags = audio::ChannelGetTags(channel, audio::TAG_MP4)) {
        for (const char* s = tags; *s; s += std::strlen(s) + 1)
            block.append(s, qsizetype(std::strlen(s) + 1));
    }
    block.append('\0');  // the empty string that ends the block
    audio::ChannelFree(channel);
    return true;
}

}  // namespace engine
