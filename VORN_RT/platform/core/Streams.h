#pragma once
// Byte streams: a memory stream (every data file is parsed from one), a file
// stream, and a view that bounds reads to one chunk of another stream. A view
// reads through an inline cursor, so parsers that take the cursor pay no
// virtual call per byte.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "VORN_RT/platform/core/Errors.h"

// Bytes in memory read from At up to End and no further. Positions are
// Origin + At, so a cursor cut for a chunk reports the positions of the stream
// it was cut from. Every read checks its length against End first.
struct TByteCursor {
    const uint8_t* Bytes = nullptr;
    int64_t At = 0;
    int64_t End = 0;
    int64_t Origin = 0;

    int64_t Position() const { return Origin + At; }
    // Positions before the cursor's own bytes read nothing.
    void SetPosition(int64_t position) { At = position - Origin; }
    int64_t Remaining() const { return At >= 0 && At < End ? End - At : 0; }
    uint8_t ReadByte() {
        if (At < 0 || At >= End) throw EReadError();
        return Bytes[At++];
    }
    // Count bytes in place, or EReadError when fewer are left.
    const uint8_t* Take(int64_t count) {
        if (count < 0 || count > Remaining()) throw EReadError();
        const uint8_t* p = Bytes + At;
        At += count;
        return p;
    }
};

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to Count bytes; returns how many were read.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t GetPosition() const = 0;
    // Any position at or above 0 may be set; reads past the size fail.
    virtual void SetPosition(int64_t position) = 0;
    virtual int64_t GetSize() const = 0;

    int64_t Position() const { return GetPosition(); }
    int64_t Size() const { return GetSize(); }
    int64_t Remaining() const {
        int64_t left = GetSize() - GetPosition();
        return left > 0 ? left : 0;
    }
    // Exactly Count bytes or EReadError ("Stream read error").
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    uint8_t ReadByte();
    void WriteByte(uint8_t value) { WriteBuffer(&value, 1); }
    // Copies Count bytes (all of Source from its start when Count is 0).
    int64_t CopyFrom(TStream& source, int64_t count);

    // The inline cursor of a stream that has one (a view), else nullptr.
    TByteCursor* Cursor() { return cursor_; }
    // The whole of a stream held in memory, else nullptr.
    virtual const uint8_t* MemoryBytes() const { return nullptr; }

protected:
    TByteCursor* cursor_ = nullptr;
};

class TMemoryStream final : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
    TMemoryStream(const void* bytes, int64_t count);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t GetPosition() const override { return position_; }
    void SetPosition(int64_t position) override;
    int64_t GetSize() const override { return static_cast<int64_t>(data_.size()); }

    const uint8_t* MemoryBytes() const override { return data_.data(); }
    void SetSize(int64_t size);
    void Clear() { data_.clear(); position_ = 0; }
    const uint8_t* Memory() const { return data_.data(); }
    const std::vector<uint8_t>& Bytes() const { return data_; }
    std::vector<uint8_t> TakeBytes() { position_ = 0; return std::move(data_); }
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

private:
    std::vector<uint8_t> data_;
    int64_t position_ = 0;
};

// Reads the parent's bytes from the parent's current position up to End and
// no further: a read that would cross End fails as a read past the end of the
// data does. Positions are the parent's own; Size is End. While a view lives
// it alone reads: its position is handed back to the parent when it ends.
class TStreamView final : public TStream {
public:
    // A view of a view or of a memory stream reads the same bytes in place; of
    // any other stream it first takes the bytes up to End into memory.
    TStreamView(TStream& parent, int64_t end);
    ~TStreamView() override;
    TStreamView(const TStreamView&) = delete;
    TStreamView& operator=(const TStreamView&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void*, int64_t) override;
    int64_t GetPosition() const override { return view_.Position(); }
    void SetPosition(int64_t position) override { view_.SetPosition(std::max<int64_t>(position, 0)); }
    int64_t GetSize() const override { return size_; }

private:
    TStream& parent_;
    TByteCursor view_;
    int64_t size_;
    std::vector<uint8_t> copy_;  // the bytes of a parent not held in memory
};

// The cursor a parser reads Stream with: the stream's own, or that of a view
// over the rest of it made for the parse, whose position goes back to Stream
// when the parse ends.
class TCursorOf {
public:
    explicit TCursorOf(TStream& stream) : cursor_(stream.Cursor()), stream_(&stream) {
        if (!cursor_) {
            view_.emplace(stream, stream.Size());
            cursor_ = view_->Cursor();
            stream_ = &*view_;
        }
    }
    TByteCursor& operator*() const { return *cursor_; }
    TByteCursor* operator->() const { return cursor_; }
    // The stream over the same cursor, for nested loads that take a stream.
    TStream& Stream() const { return *stream_; }

private:
    TByteCursor* cursor_;
    TStream* stream_;
    std::optional<TStreamView> view_;
};

class TFileStream final : public TStream {
public:
    enum class Mode { Read, Create, ReadWrite };
    // Opens FileName, found case-insensitively when the exact name does not
    // exist; raises EFOpenError / EFCreateError naming the file.
    TFileStream(const std::string& fileName, Mode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t GetPosition() const override;
    void SetPosition(int64_t position) override;
    int64_t GetSize() const override;
    const std::string& FileName() const { return fileName_; }

private:
    std::FILE* file_ = nullptr;
    std::string fileName_;
};
