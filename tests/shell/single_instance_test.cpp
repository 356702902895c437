#include "shell/language.h"
#include "shell/single_instance.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace shell;

TEST(HandOverFrame, RoundTripsEveryKindOfPath)
{
    const QString paths[] = {
        QStringLiteral("/music/a.mp3"),
        QString::fromUtf8("/音乐/周杰伦 - 稻香.flac"),
        QString::fromUtf8("/m/\U0001D11E clef.ogg"),  // a surrogate pair
        QString(5000, u'x'),                             // long paths travel whole
    };
    for (const QString& p : paths) {
        const QByteArray f = EncodeCopyData(p);
        EXPECT_EQ(qFromLittleEndian<quint32>(f.constData()), 74u);
        EXPECT_EQ(qFromLittleEndian<quint32>(f.constData() + 4), quint32((p.size() + 1) * 2));
        FrameError e;
        const auto got = DecodeCopyData(f, &e);
        ASSERT_TRUE(got.has_value()) << p.left(40).toStdString();
        EXPECT_EQ(*got, p);
    }
}

TEST(HandOverFrame, RefusesMalformedFrames)
{
    auto frame = [](quint32 code, const QByteArray& payload, qint64 count = -1) {
        QByteArray f = EncodeFrame(code, payload);
        if (count >= 0)
            qToLittleEndian<quint32>(quint32(count), f.data() + 4);
        return f;
    };
    const QByteArray ok = EncodeCopyData(QStringLiteral("/a"));
    struct Case { const char* what; QByteArray f; FrameError want; } cases[] = {
        {"wrong code", frame(75, ok.mid(8)), FrameError::BadCode},
        {"odd count", frame(74, QByteArray("/\0a\0\0", 5)), FrameError::OddCount},
        {"no terminator", frame(74, QByteArray("/\0a\0", 4)), FrameError::NoTerminator},
        {"empty path", frame(74, QByteArray("\0\0", 2)), FrameError::Empty},
        {"count beyond the data", frame(74, ok.mid(8), 64), FrameError::Incomplete},
        {"huge count", frame(74, ok.mid(8), 1 << 30), FrameError::TooLong},
        {"short header", QByteArray("\x4a\0\0", 3), FrameError::Incomplete},
        {"zero after the count ends", frame(74, QByteArray("/\0a\0\0\0", 6), 4), FrameError::NoTerminator},
    };
    for (const auto& c : cases) {
        FrameError e = FrameError::None;
        EXPECT_FALSE(DecodeCopyData(c.f, &e).has_value()) << c.what;
        EXPECT_EQ(int(e), int(c.want)) << c.what;
    }
}

TEST(Language, StartFailureTextsPerLanguage)
{
    EXPECT_EQ(TextsFor(false, false).cantInitDevice, QStringLiteral("Can't initialize device !"));
    EXPECT_EQ(TextsFor(false, false).cantInitDeviceCaption, QStringLiteral("Infomation"));
    EXPECT_EQ(TextsFor(true, false).cantInitDevice, QString::fromUtf8("声卡未安装或被占用, 不能运行 !"));
    EXPECT_EQ(TextsFor(false, true).cantInitDevice, QString::fromUtf8("音效卡未安裝或被佔用, 無法運行 !"));
    EXPECT_EQ(TextsFor(true, true).cantInitDeviceCaption, QString::fromUtf8("提示"));  // Simplified wins
}
