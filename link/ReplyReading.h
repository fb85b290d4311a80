#pragma once
// What the bytes that came since a send are: the one reading every rule of
// the link takes them by. From the start: a few stray bytes and our echo
// (the frame coming back as it went out: whole, missing its first bytes,
// stopped short, or still coming), then piece by piece our node's answer
// (a sound reply or the drive's refusal), a spoiled reply (our node's, of
// its length with a wrong CRC, or begun and not yet whole), our frame
// coming back behind other bytes (held up behind another node's frame, or
// handed on late), and foreign bytes (another node's frame, noise). An
// answer that ends with the last byte is read as such wherever it starts:
// bytes are looked at as they come, and a whole answer is known by its
// last byte.
//
// How our own frame is told from the drive's bytes depends on the line: on
// a line that may echo (not judged clean), the start of our frame is our
// echo; on a line that does not, it may as well be the drive's reply (a
// block write's reply is its frame's start with a CRC of its own). A
// single write's reply is a copy of its frame: the first copy is the echo
// on a line that echoes and the reply elsewhere; a copy right behind
// another copy is the reply.
#include <QByteArray>
#include <optional>
#include <vector>

#include "link/EchoFilter.h"
#include "link/FrameCodec.h"

class ReplyReading
{
public:
    enum class Kind {
        Stray,    // bytes before our echo at the start
        Echo,     // our frame coming back
        Answer,   // a sound reply or the drive's refusal
        Spoiled,  // our node's reply of its length with a wrong CRC
        Begun,    // our node's reply begun, short of its length
        Foreign,  // another node's frame, noise
    };
    struct Piece
    {
        Kind kind = Kind::Foreign;
        int start = 0;
        int end = 0;             // one past its last byte
        bool refusal = false;    // Answer, Spoiled: the drive's refusal
        bool open = false;       // Echo, Begun: what came ends inside it
        bool whole = false;      // Echo: it reaches the frame's end
        bool behind = false;     // Echo: behind other bytes, not at the start

        bool operator==(const Piece&) const = default;
    };

    struct Context
    {
        QByteArray frame;        // the frame of the send
        ReplyShape shape;        // its reply's shape
        bool bSinceSend = true;  // the bytes are all that came since the send
        bool bMayEcho = true;    // the line is not judged clean
        bool bEchoes = false;    // the line is judged to echo
    };

    ReplyReading(const QByteArray& rx, const Context& context);

    // The pieces in order; Foreign pieces are one byte each.
    const std::vector<Piece>& Pieces() const { return m_pieces; }

    // Our echo at the start, if the bytes begin with it; where what comes
    // after it begins.
    const Piece* EchoAtStart() const;
    int AfterEcho() const;

    // The answer that ends with the last byte, if one does and it is not
    // our own frame coming back. Answers whose bytes may still be our frame
    // coming back (its start, with more of it to come, or a sound reply
    // within a copy of it that reaches the end) are Held: the line decides
    // once it is quiet.
    std::optional<Piece> LastAnswer() const;
    bool LastAnswerHeld() const { return m_bLastAnswerHeld; }

    // Our node's reply after our echo: the first Answer, Spoiled or Begun
    // piece there, and whether it follows our echo (or the start) right
    // away, where only the drive's reply can be.
    const Piece* Reply() const;
    bool ReplyRightAfterEcho() const;
    // Bytes after our echo that are neither our node's reply nor our frame.
    int ForeignBytes() const;
    // What came ends with the first bytes of our frame: the rest of our
    // echo may be on its way.
    bool EndsWithOurFrameBegun() const;

    // Where the last piece of our echo before byte n ends (0: none).
    int EchoEndBefore(int n) const;
    // Our frame came back before byte n: whole (its first bytes may be
    // missing) or enough of its start, anywhere.
    bool EchoBefore(int n) const;
    // ... between bytes from and to.
    bool EchoWithin(int from, int to) const;
    // Our whole frame came back before byte n: a copy at the start (after
    // stray bytes) that is whole or stopped short right at n, or a whole
    // copy anywhere. What tells that a line echoes, and that a single
    // write's copy at n is its reply.
    bool CopyRightBefore(int n) const;

private:
    void findLastAnswer();
    void readEcho();
    void readRest();
    bool ourFrameBegunAt(int at) const;
    int run(int at, int from = 0) const;

    QByteArray m_rx;
    Context m_c;
    const BYTE* m_bytes;
    int m_n;
    bool m_bSingleWrite;
    std::optional<EchoFilter::Copy> m_leading;
    std::vector<Piece> m_pieces;
    int m_nAfterEcho = 0;
    int m_nLast = -1;          // where the answer ending with the last byte starts
    bool m_bLastRefusal = false;
    int m_nLastAnswer = -1;    // index of its piece
    bool m_bLastAnswerHeld = false;
    int m_nReply = -1;         // index of our node's reply after the echo
};
