#pragma once
// The text of an RTF file as the document view shows it.
//
// In: the file's bytes, piece after piece from its first, through read(),
// until it returns false or the file ends. Out: text(), the document's
// words (control words and the groups that hold no text left out, the
// characters of every font's code page, Unicode numbers and the signs of
// the symbol fonts alike, table cells a tab apart), or none where the file
// is binary; cut() when more text followed than the view has room for;
// notUtf8() when bytes of 128 and over, read as UTF-8, were not, so the
// file must be read again with them in its code pages.
//
// What holds: the text never depends on where the pieces end, nor on
// where the reader's own decoding parts end; nothing after the brace that
// closes the document is read; and once the text fills its room, what
// follows changes nothing but cut().

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

class RtfText {
public:
    // `rawUtf8`: unescaped bytes of 128 and over are UTF-8 (a file written
    // by hand), not bytes of the code pages. `room`: how much text is
    // shown, in bytes of UTF-8.
    RtfText(bool rawUtf8, qsizetype room);
    ~RtfText();
    Q_DISABLE_COPY_MOVE(RtfText)

    // Reads the next piece of the file; false once no more is wanted.
    bool read(QByteArrayView piece);
    // The bytes read as UTF-8 were not (known once the reading stops, and
    // for all of them after text()).
    bool notUtf8() const;
    // More text followed what the text holds.
    bool cut() const;
    // The text read, or none where the file is binary.
    std::optional<QString> text();

private:
    class Reader;
    std::unique_ptr<Reader> d;
};

} // namespace platform
