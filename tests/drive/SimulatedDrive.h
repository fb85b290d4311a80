#pragma once
// A simulated drive for link tests.
//
//   CMSComm (code under test)  <->  pty  <->  relay  <->  pty  <->  Modbus RTU server
//         opens portPath()                  (thread)                (libmodbus, thread)
//
// The server holds the holding-register map and answers functions 03, 06 and
// 16 as a drive does (exception 01 for every other function, 02 for addresses
// outside the map or in a range marked invalid). Requests to another node
// address are ignored, as on a real bus.
//
// The relay paces every byte in both directions at the line settings
// (1 start bit + data bits + parity bit if any + stop bits per character),
// since pseudo-terminals move bytes instantly, and injects faults on request:
// into the drive's replies, into the echo of an adapter that hears its own
// frames, and by dropping requests before the drive gets them. It logs every
// request frame the master sent and every reply frame, with times.
//
// Without pacing (Options::pacing = false) every byte is handed on the moment
// it arrives, in both directions, and a reply leaves as soon as the server has
// made it: the line of a USB CDC device, a network gateway or a pair of
// virtual ports, where nothing waits on the baud rate.
//
// Register numbers: every call below takes register NUMBERS as the system
// counts them (parameter P03.27 is register 327). The address on the wire is
// the register number minus 1 (register 1 goes out as 0x0000).
//
// Everything here may be called from the test's thread while the drive runs.
// The master side needs the Qt event loop to move bytes (QSerialPort writes
// from it): wait with spinUntil() (SpinUntil.h), never with a plain sleep.
#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

class SimulatedDrive
{
public:
    using Clock = std::chrono::steady_clock;

    struct Options
    {
        int nodeAddress = 1;                             // 1 to 247
        QString settings = QStringLiteral("9600,N,8,1"); // as the serial control takes it
        bool pacing = true;                              // false: bytes pass at once
    };

    enum class FaultKind {
        None,
        BadCrc,       // both CRC bytes inverted; length unchanged
        Truncated,    // the last `count` bytes are cut off
        ExtraBytes,   // `bytes` appended after the CRC
        NoiseBefore,  // `bytes` sent, then the reply
        NoiseThenGap, // `bytes` sent, the line silent for `gap`, then the reply
        NoiseInstead, // `bytes` sent in place of the reply
        Silence,      // the reply is dropped
        CloseLine,    // the relay closes the master's side instead of replying
        OtherNode,    // the reply comes with another node's address, its CRC sound
        Split,        // the first `count` bytes, the line silent for `gap`, then the rest
        SpoiledByte,  // the byte at offset `count` inverted (0: node, 1: function,
                      // 2: byte count), the CRC left as it was; none beyond the reply
        Twice,        // the reply, and the same reply once more as soon as the next
                      // request to this node has come, ahead of that one's reply
    };

    struct Fault
    {
        FaultKind kind = FaultKind::None;
        int count = 0;
        QByteArray bytes;
        Clock::duration gap{};

        static Fault badCrc() { return {FaultKind::BadCrc, 0, {}}; }
        static Fault truncated(int bytesCut = 1) { return {FaultKind::Truncated, bytesCut, {}}; }
        static Fault extraBytes(const QByteArray& extra = QByteArray(1, '\0'))
        {
            return {FaultKind::ExtraBytes, 0, extra};
        }
        static Fault noiseBefore(const QByteArray& noise) { return {FaultKind::NoiseBefore, 0, noise}; }
        static Fault noiseThenGap(const QByteArray& noise, Clock::duration silence)
        {
            return {FaultKind::NoiseThenGap, 0, noise, silence};
        }
        static Fault noiseInstead(const QByteArray& noise) { return {FaultKind::NoiseInstead, 0, noise}; }
        static Fault silence() { return {FaultKind::Silence, 0, {}}; }
        static Fault closeLine() { return {FaultKind::CloseLine, 0, {}}; }
        static Fault otherNode() { return {FaultKind::OtherNode, 0, {}}; }
        static Fault split(int firstBytes, Clock::duration silence)
        {
            return {FaultKind::Split, firstBytes, {}, silence};
        }
        static Fault spoiledByte(int offset) { return {FaultKind::SpoiledByte, offset, {}}; }
        static Fault twice() { return {FaultKind::Twice, 0, {}}; }
    };

    // One frame on the line.
    struct Frame
    {
        bool isRequest = true;
        QByteArray bytes;    // exactly what went on the line (empty: nothing did)
        QByteArray original; // a reply as the drive produced it, before a fault; a request: == bytes
        FaultKind fault = FaultKind::None;
        Clock::time_point sent;      // when its sender handed it to the line
        Clock::time_point delivered; // when its last byte reached the other side
        // A request: what the line handed back to the master as its echo,
        // stray bytes first (empty: no echo). See setEcho().
        QByteArray echoed;
        // A request lost on the way: the drive never got it, so it neither
        // acted on it nor answered. See dropNextRequest().
        bool dropped = false;
        // A reply: how long the drive held it back on purpose (its delay),
        // whatever the machine added to that.
        Clock::duration held = Clock::duration::zero();
        // A reply: the second copy of a reply the drive gave twice
        // (Fault::twice()); `sent` is when it went on the line.
        bool repeated = false;
        // A request: its number, as the drive took the master's requests
        // from its start (1, 2, ...; clearLog() does not count anew). A
        // reply: the number of the request it answers (0: not known).
        int request = 0;
        // A request: bytes the drive had sent were still waiting, unread,
        // in the master's port when it came (the master was held up, or
        // sent without reading them).
        bool unreadAtMaster = false;
        // A reply that reached the master: the master had already sent
        // more (another request, or this one again) when its last byte
        // came, so it had not waited for it: a reply later than the
        // master's time-out (held back on purpose, or by a busy machine),
        // or one to a request the master cut off.
        bool overtaken = false;
        // A reply: when the last of its bytes was due on the line, by the
        // pacing and the drive's delay (delivered is when the relay got to
        // it). Without pacing or delay that is when the drive had made it.
        Clock::time_point due;
    };

    // How an adapter that hears its own frames hands them back (setEcho).
    // Every field at its default: each frame comes back whole.
    struct EchoOptions
    {
        // The echo begins only after this many frames: the first frames the
        // master sends do not come back (1: the first request is not echoed).
        int unechoedFrames = 0;
        // The first echo lacks its first bytes: the adapter's receiver woke
        // up late. Those bytes still take their time on the line.
        int firstEchoHeadCut = 0;
        // An echo cut short at its end: only its first `shortTo` bytes come
        // back (0: whole). The first echo only, or every echo with shortEvery.
        int shortTo = 0;
        bool shortEvery = false;
        // Stray bytes on the line just before an echo (a transceiver turning
        // round), before `strayPercent` % of the echoes. Which echoes get
        // them follows a pseudo-random sequence seeded by `straySeed`: the
        // same seed picks the same echoes on every run and machine.
        QByteArray stray{};
        int strayPercent = 100;
        quint32 straySeed = 1;
        // False: single writes (function 06) never come back, every other
        // frame does (an adapter that hands back reads and not single
        // writes). Such a write leaves the counts above as they were.
        bool singleWritesEchoed = true;
    };

    SimulatedDrive(); // node 1, 9600,N,8,1, paced
    explicit SimulatedDrive(const Options& options);
    ~SimulatedDrive(); // stops both threads and closes every descriptor

    SimulatedDrive(const SimulatedDrive&) = delete;
    SimulatedDrive& operator=(const SimulatedDrive&) = delete;

    // False (with the reason) when the pseudo-terminals or the server could not be set up.
    bool isRunning() const;
    QString errorString() const;

    // The device path the master opens (CMSComm::SetPortName).
    QString portPath() const;

    // Node address the drive answers to (1 to 247; others are ignored);
    // takes effect from the next request.
    void setNodeAddress(int node);
    int nodeAddress() const;

    // Time of one character as the relay paces it (zero without pacing), and of n characters.
    Clock::duration charTime() const;
    Clock::duration wireTime(int chars) const;
    // Bits per character of a settings text such as "9600,E,8,1" (11.0); 0 when invalid.
    static double bitsPerChar(const QString& settings);

    // --- register map (register numbers 1 to 65536; others are ignored / read 0)
    void setRegister(int registerNumber, int value); // low 16 bits kept: -1 is 0xFFFF
    void setRegisters(int firstRegister, const QList<int>& values);
    quint16 registerValue(int registerNumber) const;
    // Registers firstRegister..lastRegister answer exception 02 (illegal data
    // address) to any read or write that touches them.
    void setInvalidRange(int firstRegister, int lastRegister);
    void clearInvalidRanges();
    // The next request to this node (or every one, when persistent) gets this
    // exception code (1 to 11) instead of its normal answer.
    void forceException(int code, bool persistent = false);
    void clearForcedException();
    // A write (function 06 or 16) that would put value into the register
    // gets this exception code (1 to 11) and changes nothing; other writes
    // and every read are answered as usual.
    void refuseWrite(int registerNumber, int value, int code);
    void clearRefusedWrites();

    // --- faults on the drive's replies
    // Queued faults apply to the next replies, one each, in order; a persistent
    // fault applies to every reply after them until clearFaults(). A pattern
    // of faults applies to the replies after the queued ones in turn, over
    // and over ({none, none, bad CRC}: every third reply spoiled).
    void queueFault(const Fault& fault);
    void setPersistentFault(const Fault& fault);
    void setFaultPattern(const std::vector<Fault>& faults);
    void clearFaults();
    // The next reply to a request of this function (03, 06 or 16, a
    // refusal of one included) takes this fault, ahead of those above,
    // which the other replies take meanwhile. Each call queues one, for
    // the next such reply that has none yet; clearFaults() drops them.
    void queueFaultFor(int function, const Fault& fault);

    // --- a two-wire adapter without echo suppression: every byte the
    // master sends comes straight back to it, as it goes on the line (paced
    // like the frame, or at once without pacing), before the drive's reply.
    // A frame the drive never gets, or that is for another node, is echoed
    // all the same: the adapter hears what it sent.
    void setEcho(bool on);
    // The echo on, shaped by `options`. Its counts (frames not yet echoed,
    // the first echo, the stray choice) start afresh with each call;
    // setEcho(true) is setEcho(EchoOptions()).
    void setEcho(const EchoOptions& options);

    // --- requests the drive never gets (spoiled by noise, which a drive
    // drops). Such a request is logged as sent, with `dropped` set; the drive
    // neither acts on it (a write leaves the register as it was) nor answers.
    // The reply faults above drop a reply after the drive acted (Silence).
    // Only requests to this drive's node count. The next `count` requests
    // are dropped first; after them, every request of a function given to
    // dropRequestsOf(); every other request takes the pattern in turn, over
    // and over ({true}: every request; nine false then true: every tenth).
    void dropNextRequest(int count = 1);
    void dropRequestsOf(int function);
    void setRequestDropPattern(const std::vector<bool>& pattern);
    void clearRequestDrops();

    // --- a drive slow to answer
    // Each reply goes on the line this much later than the drive made it.
    // With several delays the replies take them in turn, over and over; an
    // empty list answers at once again. Replies still leave in the order the
    // requests came, each after the one before it.
    void setReplyDelay(Clock::duration delay);
    void setReplyDelays(const std::vector<Clock::duration>& delays);
    // The next reply only goes on the line this much later, in place of
    // the delay it would have had. Each call queues one such delay: the
    // replies after it take the queued delays one each, in the order given
    // (a drive turning slower reply by reply), then the others again.
    void delayNextReply(Clock::duration delay);
    // The queued delays no reply has taken yet, and dropping them.
    int queuedReplyDelays() const;
    void clearQueuedReplyDelays();
    // A drive that takes one request after the other (busy saving its
    // parameters, a gateway whose queue builds): a request that comes while
    // the drive still works on the one before is taken once that one's
    // reply has gone on the line (or would have, when it is lost), and its
    // delay counts from then. Off (as made), each delay counts from when
    // its request came.
    void setTakesRequestsInTurn(bool on);
    // The replies to requests of this function (03, 06 or 16), refusals
    // included, take this delay in place of the others above but a delay
    // of the next reply; zero takes it back. A drive commits a write to its
    // memory before it answers.
    void setReplyDelayFor(int function, Clock::duration delay);

    // Closes the master's side of the line now (the master sees the line go
    // away). restoreLine() opens a new line and returns its path (portPath()).
    void closeLine();
    QString restoreLine();
    bool lineOpen() const;

    // --- log, in the order the frames were delivered. A request is logged
    // once it is whole at the drive (or, lost, would have been): the drive
    // has then decided whether it drops it. The drive reads one request at
    // a time: a request goes to it only once it is done with the one
    // before (answered, or dropped as broken), as a drive tells frames
    // apart by the silence between them.
    std::vector<Frame> frames() const;
    std::vector<Frame> requests() const;
    std::vector<Frame> replies() const;
    int requestCount() const;
    int replyCount() const;
    void clearLog();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
