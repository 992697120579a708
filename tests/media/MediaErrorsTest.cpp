/*
 * Checks the lookup between media result codes and their names, then the exceptions and check
 * helpers that use it. The first test reads names from codes, table sizes and the reverse lookup.
 * The second passes codes to the exceptions and helpers and compares the message text, the stored
 * code and what gets thrown.
 */
#include "VORN_RT/media/MediaErrors.h"

#include <gtest/gtest.h>

#include "VORN_RT/media/DirectDraw.h"
#include "VORN_RT/media/DirectShow.h"
#include "VORN_RT/media/DirectSound.h"

TEST(MediaErrors, NamesByCode) {
    const struct {
        std::string name, expected;
    } cases[] = {
        {DDErrorName(ResultCode(0x887601C2)), "DDERR_SURFACELOST"},
        {DDErrorName(E_FAIL), "DDERR_GENERIC"},
        {DDErrorName(E_OUTOFMEMORY), "DDERR_OUTOFMEMORY"},
        {DDErrorName(ResultCode(0x88760000 + 680)), "DDERR_NOTPAGELOCKED"},
        {DDErrorName(ResultCode(0x88760001)), UnspecifiedErrorText},
        {VfwErrorName(ResultCode(0x80040216)), "VFW_E_NOT_FOUND"},
        {VfwErrorName(ResultCode(0x80040264)), "VFW_E_BUFFER_UNDERFLOW"},
        {VfwErrorName(ResultCode(0x80040237)), UnspecifiedErrorText},
        {DSErrorName(ResultCode(0x88780096)), "DSERR_BUFFERLOST"},
        {DSErrorName(E_INVALIDARG), "DSERR_INVALIDPARAM"},
        {MMErrorName(7), "MMSYSERR_NOMEM"},
        {MMErrorName(513), "ACMERR_BUSY"},
        {MMErrorName(20), "MMSYSERR_NODRIVERCB"},
        {MMErrorName(0), UnspecifiedErrorText},
        {MMErrorName(21), UnspecifiedErrorText},
    };
    for (const auto& c : cases) EXPECT_EQ(c.name, c.expected);
    // The counts pin the table sizes, so an entry lost or added shows even when none of the cases
    // above names it.
    EXPECT_EQ(DirectDrawResults.Count, 99);
    EXPECT_EQ(DirectShowResults.Count, 77);
    EXPECT_EQ(DirectSoundResults.Count, 15);
    EXPECT_EQ(MultimediaResults.Count, 23);
    EXPECT_EQ(DirectDrawResults.CodeOf("DDERR_SURFACELOST"), ResultCode(0x887601C2));
    // An unknown name gives an empty optional, not some default code.
    EXPECT_FALSE(DirectDrawResults.CodeOf("DDERR_NOSUCHTHING").has_value());
}

TEST(MediaErrors, ExceptionsAndCheckingHelpers) {
    try {
        DDCheck(ResultCode(0x887601C2));
        // Reached only when DDCheck fails to throw; it ends the test as failed.
        FAIL();
    } catch (const EDirectDrawError& e) {
        EXPECT_EQ(e.Message(), "DirectDraw Error\r(DDERR_SURFACELOST)");
        EXPECT_EQ(e.ErrorCode, ResultCode(0x887601C2));
    }
    EXPECT_EQ(EDirectShowError(ResultCode(0x80040999)).Message(), std::string("DirectShow Error\r(") + UnspecifiedErrorText + ")");
    EXPECT_EQ(EDirectSoundError(ResultCode(0x8878000A)).Message(), "DirectSound Error\r(DSERR_ALLOCATED)");
    EXPECT_EQ(EAcmError(512).Message(), "ACM Error\r(ACMERR_NOTPOSSIBLE)");
    EXPECT_NO_THROW(DDCheck(S_OK));
    EXPECT_NO_THROW(DShowCheck(1));  // success codes above 0 pass
    EXPECT_THROW(DShowCheck(E_FAIL), EDirectShowError);
    EXPECT_THROW(DSCheck(E_OUTOFMEMORY), EOutOfMemory);
    // Sign does not decide here: a positive 7 throws, while DShowCheck lets a positive 1 through.
    EXPECT_THROW(AcmCheck(7), EAcmError);
    EXPECT_NO_THROW(AcmCheck(0));
}
