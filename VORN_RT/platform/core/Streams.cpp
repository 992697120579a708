/*
 * Moves bytes through memory, files and bounded views of another stream. Read overrides may return
 * fewer bytes than asked; the exact-count calls of the base class turn such a shortfall into an
 * exception. A view starts at its parent's position and hands its own back when destroyed, so
 * nested views must end in reverse order of their making.
 */
#include "VORN_RT/platform/core/Streams.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "VORN_RT/platform/core/Errors.h"
#include "VORN_RT/platform/core/Files.h"

void TStream::ReadBuffer(void* buffer, int64_t count) {
    // A count of 0 succeeds without touching the buffer.
    if (count < 0 || (count > 0 && Read(buffer, count) != count)) throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count < 0 || (count > 0 && Write(buffer, count) != count)) throw EWriteError();
}

uint8_t TStream::ReadByte() {
    uint8_t b;
    ReadBuffer(&b, 1);
    return b;
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // Only a count of 0 rewinds the source; any other count copies from where the source stands.
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    // 150000 bytes travel as 65536, 65536 and 18928. If the source runs short, the pieces already
    // written stay written.
    uint8_t chunk[65536];
    int64_t left = count;
    while (left > 0) {
        int64_t n = std::min<int64_t>(left, sizeof chunk);
        source.ReadBuffer(chunk, n);
        WriteBuffer(chunk, n);
        left -= n;
    }
    return count;
}

TMemoryStream::TMemoryStream(const void* bytes, int64_t count) {
    if (count > 0) {
        const auto* p = static_cast<const uint8_t*>(bytes);
        data_.assign(p, p + count);
    }
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    // The position may lie past the end, which makes this negative and the read return 0.
    int64_t left = GetSize() - position_;
    if (count <= 0 || left <= 0) return 0;
    int64_t n = std::min(count, left);
    std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    int64_t end = position_ + count;
    // Growing fills any gap with zeros: 2 bytes written at position 10 of a 4-byte stream give
    // size 12, with bytes 4 to 9 zero.
    if (end > GetSize()) SetSize(end);
    std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

void TMemoryStream::SetPosition(int64_t position) { position_ = std::max<int64_t>(position, 0); }

void TMemoryStream::SetSize(int64_t size) {
    // The vector reports an impossible length and a failed allocation differently; both become the
    // runtime's own error.
    try {
        data_.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    } catch (const std::length_error&) {
        throw EOutOfMemory();
    }
    position_ = std::min(position_, GetSize());
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, TFileStream::Mode::Read);
    // The file is already open here, so a failed open leaves the old contents in place.
    Clear();
    SetSize(file.GetSize());
    file.ReadBuffer(data_.data(), GetSize());
    position_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
    TFileStream file(fileName, TFileStream::Mode::Create);
    file.WriteBuffer(data_.data(), GetSize());
}

TStreamView::TStreamView(TStream& parent, int64_t end) : parent_(parent) {
    if (TByteCursor* outer = parent.Cursor()) {
        view_ = *outer;
        // End counts from the cursor's own first byte: with Origin 100, an end of 150 becomes 50.
        // The minimum keeps an inner view inside its outer one.
        view_.End = std::min(view_.End, end - view_.Origin);
        size_ = std::min(end, parent.GetSize());
    } else if (const uint8_t* bytes = parent.MemoryBytes()) {
        // The view borrows the parent's buffer, so the parent must not be resized while the view
        // lives.
        view_ = {bytes, parent.GetPosition(), std::min(end, parent.GetSize()), 0};
        size_ = end;
    } else {
        const int64_t start = parent.GetPosition();
        const int64_t n = std::max<int64_t>(std::min(end, parent.GetSize()) - start, 0);
        try {
            copy_.resize(static_cast<size_t>(n));
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory();
        }
        // Trims the copy to what the parent really delivered.
        copy_.resize(static_cast<size_t>(parent.Read(copy_.data(), n)));
        view_ = {copy_.data(), 0, static_cast<int64_t>(copy_.size()), start};
        // Copying moved the parent, so it is put back to where the view begins.
        parent.SetPosition(start);
        size_ = end;
    }
    // This points into the object itself, so a view must stay where it was built.
    cursor_ = &view_;
}

// Also runs when a parse throws, leaving the parent where reading stopped.
TStreamView::~TStreamView() {
    if (TByteCursor* outer = parent_.Cursor()) outer->SetPosition(view_.Position());
    else parent_.SetPosition(view_.Position());
}

int64_t TStreamView::Read(void* buffer, int64_t count) {
    const int64_t n = std::min(count, view_.Remaining());
    if (n <= 0) return 0;
    std::memcpy(buffer, view_.Take(n), static_cast<size_t>(n));
    return n;
}

int64_t TStreamView::Write(const void*, int64_t) { throw EWriteError(); }

TFileStream::TFileStream(const std::string& fileName, Mode mode) : fileName_(fileName) {
    switch (mode) {
    case Mode::Read:
        fileName_ = ResolveFileName(fileName);
        file_ = std::fopen(fileName_.c_str(), "rb");
        // The error carries the name the caller asked for, not the resolved one.
        if (!file_) throw EFOpenError(fileName);
        break;
    case Mode::ReadWrite:
        fileName_ = ResolveFileName(fileName);
        file_ = std::fopen(fileName_.c_str(), "r+b");
        if (!file_) throw EFOpenError(fileName);
        break;
    case Mode::Create:
        // An existing file is replaced under its own name; a new one goes into
        // the folder as it is found.
        fileName_ = ResolveFileName(fileName);
        // For a new "Save/New.sav" where only "save/" exists, the folder resolves alone and the
        // file becomes "save/New.sav".
        if (!FileExists(fileName_)) {
            std::string folder = ExtractFilePath(fileName);
            fileName_ = (folder.empty() ? std::string() : ResolveFileName(folder)) + ExtractFileName(fileName);
        }
        file_ = std::fopen(fileName_.c_str(), "wb");
        if (!file_) throw EFCreateError(fileName);
        break;
    }
}

TFileStream::~TFileStream() {
    if (file_) std::fclose(file_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    // A negative count would turn into a huge size in the cast below.
    if (count <= 0) return 0;
    return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(count), file_));
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    return static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), file_));
}

int64_t TFileStream::GetPosition() const { return static_cast<int64_t>(std::ftell(file_)); }

void TFileStream::SetPosition(int64_t position) {
    std::fseek(file_, static_cast<long>(std::max<int64_t>(position, 0)), SEEK_SET);
}

int64_t TFileStream::GetSize() const {
    // The size is found by seeking to the end, so the position is remembered and restored.
    long here = std::ftell(file_);
    std::fseek(file_, 0, SEEK_END);
    long size = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return size;
}
