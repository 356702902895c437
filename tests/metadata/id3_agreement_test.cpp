// Agreement with an independent reader: files made with ffmpeg, tagged and read back by mutagen.
#include "support/test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <gtest/gtest.h>

using testsupport::TempDir;

namespace {

// Absolute interpreter path; SetUp fails the test when it is absent.
const QString kPython = QStringLiteral("/usr/bin/python3");

// tag MODE FILE: tags the file with mutagen; read KIND FILE: prints mutagen's six fields as JSON;
// extras FILE: prints the cover, TXXX and POPM frames as JSON.
const char* const kScript = R"PY(
import sys, json, hashlib
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, TCON, TDRC, TYER, APIC, TXXX, POPM, COMM
from mutagen.apev2 import APEv2

def tag(mode, path):
    texts = dict(artist="Ärtist Ω", title="Title ünï 中文", album="Album", track="5/9", genre="Ambient", year="2011")
    if mode.startswith("v1"):
        texts = {k: v.encode("latin-1", "replace").decode("latin-1") for k, v in texts.items()}
        texts["artist"] = "Artist"; texts["title"] = "Title"
    if mode == "ape":
        t = APEv2()
        for k, v in texts.items():
            t[{"year": "Year", "track": "Track"}.get(k, k.capitalize())] = v
        t.save(path)
        return
    enc = {"v23-utf16": 1, "v23-latin1": 0, "v24-utf8": 3, "v24-utf16be": 2, "v1": 0}[mode]
    if enc == 0:
        texts = {k: (v.encode("ascii", "replace").decode()) for k, v in texts.items()}
    t = ID3()
    t.add(TPE1(encoding=enc, text=[texts["artist"]]))
    t.add(TIT2(encoding=enc, text=[texts["title"]]))
    t.add(TALB(encoding=enc, text=[texts["album"]]))
    t.add(TRCK(encoding=enc, text=[texts["track"]]))
    t.add(TCON(encoding=enc, text=[texts["genre"]]))
    t.add(TDRC(encoding=enc, text=[texts["year"] + "-03-04"]))
    t.add(COMM(encoding=enc, lang="eng", desc="Ä description", text=["A comment"]))
    if mode == "v1":
        t.save(path, v1=2, v2_version=3)
        ID3(path).delete(path, delete_v1=False, delete_v2=True)
        return
    t.add(APIC(encoding=enc, mime="image/jpeg", type=3, desc="Cover", data=open(sys.argv[4], "rb").read()))
    t.add(TXXX(encoding=enc, desc="REPLAYGAIN_TRACK_GAIN", text=["-6.50 dB"]))
    t.add(POPM(email="me@example.org", rating=196, count=12))
    t.save(path, v2_version=3 if mode.startswith("v23") else 4)

def read(kind, path):
    out = {}
    if kind == "ape":
        t = APEv2(path)
        for k in ("Artist", "Title", "Album", "Track", "Genre", "Year"):
            out[k] = str(t[k]) if k in t else ""
    else:
        t = ID3(path)
        def first(fid):
            f = t.get(fid)
            return str(f.text[0]) if f is not None and f.text else ""
        out = dict(Artist=first("TPE1"), Title=first("TIT2"), Album=first("TALB"), Track=first("TRCK"),
                   Genre=first("TCON"), Year=first("TDRC")[:4])
    print(json.dumps(out))

def extras(path):
    t = ID3(path)
    a = t.getall("APIC")
    x = t.getall("TXXX")
    p = t.getall("POPM")
    print(json.dumps(dict(apic=hashlib.sha1(a[0].data).hexdigest() if a else "", apicDesc=a[0].desc if a else "",
                          txxx=(x[0].desc + "=" + x[0].text[0]) if x else "",
                          popm=("%s/%d/%d" % (p[0].email, p[0].rating, p[0].count)) if p else "",
                          comm=t.getall("COMM")[0].text[0] if t.getall("COMM") else "", version=t.version[1])))

def tag24(path):
    from mutagen.id3 import TPE1, TCOM, TSOP, GRP1, USLT, PRIV
    t = ID3()
    for f in (TIT2(encoding=3, text=["Title"]), TPE1(encoding=3, text=["Ärtist"]), TRCK(encoding=3, text=["3/9"]),
              TDRC(encoding=3, text=["2011-09-27"]), TCON(encoding=3, text=["Soundtrack", "OST"]),
              TCOM(encoding=3, text=["Bäch", "Händel"]), TSOP(encoding=3, text=["Artist, The"]),
              GRP1(encoding=3, text=["Grüppe"]),
              COMM(encoding=3, lang="eng", desc="", text=["user comment"]),
              COMM(encoding=3, lang="eng", desc="iTunNORM", text=[" 000001F4 00000203"]),
              COMM(encoding=3, lang="eng", desc="iTunSMPB", text=[" 00000000 00000210 000007A4"]),
              COMM(encoding=3, lang="deu", desc="", text=["Kommentar"]),
              USLT(encoding=3, lang="eng", desc="", text="sung ü"), USLT(encoding=3, lang="fra", desc="v2", text="paroles"),
              APIC(encoding=3, mime="image/jpeg", type=3, desc="Cövër", data=open(sys.argv[3], "rb").read()),
              TXXX(encoding=3, desc="REPLAYGAIN_TRACK_GAIN", text=["-6.50 dB"]), PRIV(owner="x@example", data=b"\x00\x01")):
        t.add(f)
    t.save(path, v2_version=4)

# 2.4 frames that 2.3 has its own form for, or whose offsets and signatures a rewrite makes wrong; the
# other 2.4-only frames (sort orders, mood...) stay under their own names, which 2.3 readers skip or know.
V24 = {"ASPI", "SEEK", "SIGN", "TDOR", "TDRC", "TIPL", "TMCL"}

def frames(path):
    t = ID3(path, translate=False)
    out = dict(version=t.version[1], invalid=[], ids=sorted({f.FrameID for f in t.values()}), kept=[])
    for f in t.values():
        if f.FrameID in V24 or int(getattr(f, "encoding", 0)) > 1:
            out["invalid"].append(f.FrameID)
        text = "/".join(str(x) for x in f.text) if hasattr(f, "text") and not isinstance(f.text, str) else getattr(f, "text", "")
        if f.FrameID in ("COMM", "USLT", "APIC", "TXXX", "PRIV", "GRP1"):
            out["kept"].append("|".join([f.FrameID, getattr(f, "lang", ""), getattr(f, "desc", ""), text,
                                         getattr(f, "mime", ""), str(getattr(f, "type", "")),
                                         hashlib.sha1(getattr(f, "data", b"")).hexdigest()]))
        elif f.FrameID[0] == "T":
            out[f.FrameID] = text
    out["kept"].sort()
    print(json.dumps(out))

if sys.argv[1] == "tag": tag(sys.argv[2], sys.argv[3])
elif sys.argv[1] == "tag24": tag24(sys.argv[2])
elif sys.argv[1] == "frames": frames(sys.argv[2])
elif sys.argv[1] == "read": read(sys.argv[2], sys.argv[3])
else: extras(sys.argv[2])
)PY";

// Fixture for the tests below. SetUp writes the helper script and makes one untagged MP3 and one
// cover JPEG in a fresh folder. Tagged copies the MP3 and tags it through the script, Mutagen
// reads back through the script, Probe runs tagprobe, and DecodesCleanly checks that the audio
// still decodes.
class Agreement : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ffmpeg builds both input files, so the fixture cannot go on without it.
        ASSERT_TRUE(testsupport::HaveProgram(QStringLiteral("ffmpeg")));
        ASSERT_TRUE(QFile::exists(kPython));
        script_ = dir_.file(QStringLiteral("mutagen_helper.py"));
        ASSERT_TRUE(testsupport::WriteAll(script_, kScript));
        audio_ = dir_.file(QStringLiteral("base.mp3"));
        // -id3v2_version 0 stops ffmpeg writing an ID3v2 tag of its own, so every tag the tests
        // see comes from the helper script.
        ASSERT_EQ(testsupport::Run(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
                                                 "-c:a", "libmp3lame", "-b:a", "64k", "-id3v2_version", "0", audio_}),
                  0);
        cover_ = dir_.file(QStringLiteral("cover.jpg"));
        // One frame of ffmpeg's test pattern at 64×64 serves as the cover picture.
        ASSERT_EQ(testsupport::Run(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x64",
                                                 "-frames:v", "1", cover_}),
                  0);
    }

    // Returns a fresh copy named after the mode. The old copy is removed first because QFile::copy
    // does not overwrite an existing file. EXPECT is used instead of ASSERT because gtest's ASSERT
    // macros need a void function.
    QString Tagged(const QString& mode)
    {
        const QString f = dir_.file(mode + QStringLiteral(".mp3"));
        QFile::remove(f);
        EXPECT_TRUE(QFile::copy(audio_, f));
        QByteArray out;
        // The cover path is the script's fourth argument, which tag() reads for the APIC frame;
        // the helper's output is shown on failure.
        EXPECT_EQ(testsupport::Run(kPython, {script_, "tag", mode, f, cover_}, &out), 0) << out.constData();
        return f;
    }

    // Runs the script and parses its printed JSON. Output that is not JSON gives an empty object,
    // so later field checks fail rather than crash.
    QJsonObject Mutagen(const QStringList& args)
    {
        QByteArray out;
        EXPECT_EQ(testsupport::Run(kPython, QStringList{script_} + args, &out), 0) << out.constData();
        return QJsonDocument::fromJson(out).object();
    }

    // Runs the built tagprobe tool, checks its exit code against wantRc and turns its key=value
    // output lines into a map.
    static QMap<QString, QString> Probe(const QStringList& args, int wantRc = 0)
    {
        QByteArray out;
        EXPECT_EQ(testsupport::Run(QStringLiteral(TAVIX_BINARY_DIR "/bin/tagprobe"), args, &out), wantRc) << out.constData();
        QMap<QString, QString> fields;
        for (const QByteArray& line : out.split('\n')) {
            const qsizetype eq = line.indexOf('=');
            // Lines without '=', or starting with it, are skipped, and for a repeated key the
            // first value is kept.
            if (eq > 0 && !fields.contains(QString::fromUtf8(line.left(eq))))
                fields.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        return fields;
    }

    static bool DecodesCleanly(const QString& file)
    {
        QByteArray out;
        // ffmpeg's reports go to its error output
        const int rc = testsupport::Run(QStringLiteral("/bin/sh"), {"-c", "ffmpeg -v error -i \"$0\" -map 0:a -f null - 2>&1", file}, &out);
        // Clean means exit code 0 with nothing printed.
        return rc == 0 && out.trimmed().isEmpty();
    }

    TempDir dir_;
    QString script_, audio_, cover_;
};

// The six compared fields; the names match both the helper's JSON keys and tagprobe's output keys.
const char* const kSix[] = {"Artist", "Title", "Album", "Track", "Genre", "Year"};

}  // namespace

TEST_F(Agreement, ReaderAgreesWithMutagen)
{
    // Each mode is tagged by mutagen and then read by both mutagen and tagprobe, which must agree
    // field by field.
    struct Case {
        const char* mode;
        const char* format;  // tagprobe's
        const char* kind;    // mutagen's
    } cases[] = {
        {"v23-utf16", "id3v2", "id3"}, {"v23-latin1", "id3v2", "id3"}, {"v24-utf8", "id3v2", "id3"},
        {"v24-utf16be", "id3v2", "id3"}, {"v1", "id3v1", "id3"},     {"ape", "ape", "ape"},
    };
    for (const Case& c : cases) {
        const QString f = Tagged(QString::fromLatin1(c.mode));
        const QJsonObject want = Mutagen({"read", c.kind, f});
        const auto got = Probe({"read", c.format, f});
        // An empty Title from mutagen would let two empty readings agree, so the test stops there.
        ASSERT_FALSE(want.value("Title").toString().isEmpty()) << c.mode;
        for (const char* field : kSix) {
            QString w = want.value(QLatin1String(field)).toString();
            QString g = got.value(QLatin1String(field));
            // With ID3v1, a track of 5/9 from mutagen is compared as 5.
            if (QLatin1String(field) == QLatin1String("Track") && QLatin1String(c.format) == QLatin1String("id3v1"))
                w = w.section(u'/', 0, 0);  // ID3v1 holds the number alone
            EXPECT_EQ(g, w) << c.mode << " " << field;
        }
    }
}

TEST_F(Agreement, WriteKeepsEveryOtherFrame)
{
    // One 2.3 tag in UTF-16 and one 2.4 tag in UTF-8, both carrying cover, TXXX, POPM and COMM
    // frames.
    for (const char* mode : {"v23-utf16", "v24-utf8"}) {
        const QString f = Tagged(QString::fromLatin1(mode));
        const QJsonObject before = Mutagen({"extras", f});
        ASSERT_FALSE(before.value("apic").toString().isEmpty());
        // Only four text fields are written, so genre and year must keep the values mutagen
        // stored.
        Probe({"write", "id3v2", f, "--artist", QString::fromUtf8("Neuer Künstler"), "--title", QString::fromUtf8("标题"),
               "--album", "New album", "--track", "7/12"});
        const QJsonObject now = Mutagen({"read", "id3", f});
        EXPECT_EQ(now.value("Artist").toString(), QString::fromUtf8("Neuer Künstler")) << mode;
        EXPECT_EQ(now.value("Title").toString(), QString::fromUtf8("标题")) << mode;
        EXPECT_EQ(now.value("Album").toString(), "New album") << mode;
        EXPECT_EQ(now.value("Track").toString(), "7/12") << mode;
        EXPECT_EQ(now.value("Genre").toString(), "Ambient") << mode;
        // 2011 is the first four characters of the 2011-03-04 date the helper stored.
        EXPECT_EQ(now.value("Year").toString(), "2011") << mode;
        QJsonObject after = Mutagen({"extras", f});
        // The writer is expected to emit ID3v2.3 even when the file held a 2.4 tag.
        EXPECT_EQ(after.value("version").toInt(), 3) << mode;
        // The cover is compared through its SHA-1 hash and description, together with the TXXX
        // name and value, the POPM fields and the comment text.
        for (const char* key : {"apic", "apicDesc", "txxx", "popm", "comm"})
            EXPECT_EQ(after.value(key), before.value(key)) << mode << " " << key;
        EXPECT_TRUE(DecodesCleanly(f)) << mode;
    }
}

TEST_F(Agreement, WrittenTagIsValid23WithEveryOtherFrameUnchanged)
{
    const QString f = dir_.file(QStringLiteral("v24.mp3"));
    ASSERT_TRUE(QFile::copy(audio_, f));
    QByteArray out;
    // tag24 takes the file as its second argument and the cover as its third.
    ASSERT_EQ(testsupport::Run(kPython, {script_, "tag24", f, cover_}, &out), 0) << out.constData();
    ASSERT_TRUE(DecodesCleanly(f));
    const QJsonObject before = Mutagen({"frames", f});
    // The starting tag must be 2.4, so the write has to convert it.
    ASSERT_EQ(before.value("version").toInt(), 4);

    // Empty values for title and track must remove those frames rather than leave them empty.
    Probe({"write", "id3v2", f, "--title", "", "--track", "", "--artist", QString::fromUtf8("Neuer Künstler")});
    const QJsonObject after = Mutagen({"frames", f});
    EXPECT_EQ(after.value("version").toInt(), 3);
    // invalid lists any frame from the helper's V24 set and any text encoding above 1, since
    // ID3v2.3 has only Latin-1 and UTF-16.
    EXPECT_TRUE(after.value("invalid").toArray().isEmpty()) << "2.4 forms or encodings in a 2.3 tag: "
        << QJsonDocument(after.value("invalid").toArray()).toJson().constData();
    const QJsonArray ids = after.value("ids").toArray();
    EXPECT_FALSE(ids.contains("TIT2")) << "the emptied title kept its frame";
    EXPECT_FALSE(ids.contains("TRCK")) << "the emptied track kept its frame";
    EXPECT_EQ(after.value("TPE1").toString(), QString::fromUtf8("Neuer Künstler"));
    // The 2011-09-27 TDRC becomes a 2.3 TYER of 2011 and a TDAT of 2709, day before month.
    EXPECT_EQ(after.value("TYER").toString(), "2011");
    EXPECT_EQ(after.value("TDAT").toString(), "2709");
    // The helper's frames() joins multiple values with '/', so both genres and both composers must
    // be kept.
    EXPECT_EQ(after.value("TCON").toString(), "Soundtrack/OST");
    EXPECT_EQ(after.value("TCOM").toString(), QString::fromUtf8("Bäch/Händel"));
    EXPECT_EQ(after.value("TSOP").toString(), "Artist, The") << "a frame only 2.4 defines is kept";
    // kept holds sorted COMM, USLT, APIC, TXXX, PRIV and GRP1 records with language, description,
    // text, MIME, type and a SHA-1 of the data, so any change to them shows.
    EXPECT_EQ(after.value("kept"), before.value("kept"));  // every comment, lyric, picture and other frame
    EXPECT_TRUE(DecodesCleanly(f)) << "ffmpeg reports the written tag";
}

TEST_F(Agreement, Id3v1AndApeWritesReadBackInMutagen)
{
    // The ape mode leaves only an APEv2 tag, holding the helper's texts.
    const QString f = Tagged(QStringLiteral("ape"));
    // Genre is not passed, so its Ambient value must survive the write.
    Probe({"write", "ape", f, "--artist", QString::fromUtf8("Ärtist"), "--title", "T2", "--album", "A2", "--track", "3"});
    QJsonObject ape = Mutagen({"read", "ape", f});
    EXPECT_EQ(ape.value("Artist").toString(), QString::fromUtf8("Ärtist"));
    EXPECT_EQ(ape.value("Title").toString(), "T2");
    EXPECT_EQ(ape.value("Genre").toString(), "Ambient");

    // The ID3v1 write goes into the same file, which now holds the APE tag.
    Probe({"write", "id3v1", f, "--artist", "V1 artist", "--title", "A title of more than thirty characters",
           "--album", "V1 album", "--track", "4/10"});
    const QJsonObject v1 = Mutagen({"read", "id3", f});
    EXPECT_EQ(v1.value("Artist").toString(), "V1 artist");
    // The ID3v1 title field holds 30 bytes, so the 38-character title is cut after "ch".
    EXPECT_EQ(v1.value("Title").toString(), "A title of more than thirty ch");
    // 4/10 keeps only its number, 4.
    EXPECT_EQ(v1.value("Track").toString(), "4");
    ape = Mutagen({"read", "ape", f});  // the APE tag in front of the new ID3v1 block is intact
    EXPECT_EQ(ape.value("Title").toString(), "T2");
    // The audio must still decode after both tags have been written.
    EXPECT_TRUE(DecodesCleanly(f));
}
