/* Graphics services: colours and colour tables, background mix, fonts and
 * their metrics, character strings at a position, device capabilities.
 * Compiles as C99 and as C++. */
#pragma once

#include "os2def.h"

KV_EXTERN_C_BEGIN

#define GPI_ERROR 0L
#define GPI_OK 1L
#define GPI_ALTERROR (-1L)

/* Colour indexes of the default colour table. */
#define CLR_FALSE (-5L)
#define CLR_TRUE (-4L)
#define CLR_DEFAULT (-3L)
#define CLR_WHITE (-2L)
#define CLR_BLACK (-1L)
#define CLR_BACKGROUND 0L
#define CLR_BLUE 1L
#define CLR_RED 2L
#define CLR_PINK 3L
#define CLR_GREEN 4L
#define CLR_CYAN 5L
#define CLR_YELLOW 6L
#define CLR_NEUTRAL 7L
#define CLR_DARKGRAY 8L
#define CLR_DARKBLUE 9L
#define CLR_DARKRED 10L
#define CLR_DARKPINK 11L
#define CLR_DARKGREEN 12L
#define CLR_DARKCYAN 13L
#define CLR_BROWN 14L
#define CLR_PALEGRAY 15L

/* RGB values (0xRRGGBB) for RGB colour mode. */
#define RGB_WHITE 0x00FFFFFFL
#define RGB_BLACK 0x00000000L
#define RGB_RED 0x00FF0000L
#define RGB_GREEN 0x0000FF00L
#define RGB_BLUE 0x000000FFL
#define RGB_PINK 0x00FF00FFL
#define RGB_CYAN 0x0000FFFFL
#define RGB_YELLOW 0x00FFFF00L

/* GpiCreateLogColorTable. */
#define LCOL_RESET 0x0001L
#define LCOL_REALIZABLE 0x0002L
#define LCOL_PURECOLOR 0x0004L
#define LCOLF_DEFAULT 0L
#define LCOLF_INDRGB 1L
#define LCOLF_CONSECRGB 2L
#define LCOLF_RGB 3L
#define LCOLF_PALETTE 4L

/* Foreground and background mixes. */
#define FM_DEFAULT 0L
#define FM_OR 1L
#define FM_OVERPAINT 2L
#define FM_LEAVEALONE 5L
#define BM_DEFAULT 0L
#define BM_OR 1L
#define BM_OVERPAINT 2L
#define BM_LEAVEALONE 5L

/* Local identifiers of logical fonts. */
#define LCID_ALL (-1L)
#define LCID_DEFAULT 0L

#define FACESIZE 32

typedef CHAR STR8[8];
/* Points to a whole array of eight, so adding 1 moves eight bytes; a plain character pointer needs
   a cast. */
typedef STR8 *PSTR8;

/* Logical font attributes. */
typedef struct _FATTRS {
  /* By PMGPI convention the caller stores sizeof(FATTRS) here before the structure is passed on. */
  USHORT usRecordLength;
  USHORT fsSelection;
  /* Takes the lMatch of a FONTMETRICS entry to ask for exactly that font; 0 leaves the choice to
     the other attributes. */
  LONG lMatch;
  /* Holds 31 characters and the NUL, the same size as the face name in FONTMETRICS, so one can be
     copied to the other whole. */
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lMaxBaselineExt;
  LONG lAveCharWidth;
  USHORT fsType;
  USHORT fsFontUse;
} FATTRS, *PFATTRS;

/* These bits are ored together and equal their FM_SEL_ counterparts. 0x0004 has no name here but
   is FM_SEL_NEGATIVE in the metrics, so mask it out when copying a selection from there. */
#define FATTR_SEL_ITALIC 0x0001
#define FATTR_SEL_UNDERSCORE 0x0002
#define FATTR_SEL_OUTLINE 0x0008
#define FATTR_SEL_STRIKEOUT 0x0010
#define FATTR_SEL_BOLD 0x0020

#define FATTR_TYPE_KERNING 0x0004
/* Differs from FM_TYPE_MBCS, which is 0x0018: type bits from the metrics cannot be copied over
   unchanged. */
#define FATTR_TYPE_MBCS 0x0008
#define FATTR_TYPE_DBCS 0x0010
#define FATTR_TYPE_ANTIALIASED 0x0020

#define FATTR_FONTUSE_NOMIX 0x0002
#define FATTR_FONTUSE_OUTLINE 0x0004
#define FATTR_FONTUSE_TRANSFORMABLE 0x0008

/* Font metrics. */
typedef struct _PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
  BYTE fbPassedISO;
  BYTE fbFailedISO;
} PANOSE;

/* Callers pass the structure's size with each query, so the field order and widths are part of the
   interface: both sides must be built from the same layout. */
typedef struct _FONTMETRICS {
  CHAR szFamilyname[FACESIZE];
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lMaxAscender;
  LONG lMaxDescender;
  LONG lLowerCaseAscent;
  LONG lLowerCaseDescent;
  /* Internal leading lies inside lMaxBaselineExt, external leading outside it. Line spacing is
     therefore lMaxBaselineExt + lExternalLeading: 16 and 2 put baselines 18 apart. */
  LONG lInternalLeading;
  LONG lExternalLeading;
  LONG lAveCharWidth;
  LONG lMaxCharInc;
  LONG lEmInc;
  /* In PMGPI terms the sum of lMaxAscender and lMaxDescender: 12 above the baseline and 4 below
     make 16. */
  LONG lMaxBaselineExt;
  SHORT sCharSlope;
  SHORT sInlineDir;
  SHORT sCharRot;
  USHORT usWeightClass;
  USHORT usWidthClass;
  SHORT sXDeviceRes;
  SHORT sYDeviceRes;
  SHORT sFirstChar;
  /* By PMGPI convention an offset from sFirstChar, as are the default and break characters: a
     first character of 32 and a value of 223 mean a last code point of 255. */
  SHORT sLastChar;
  SHORT sDefaultChar;
  SHORT sBreakChar;
  /* Point sizes are in tenths of a point by PMGPI convention, so 120 is 12 points. */
  SHORT sNominalPointSize;
  SHORT sMinimumPointSize;
  SHORT sMaximumPointSize;
  USHORT fsType;
  USHORT fsDefn;
  USHORT fsSelection;
  USHORT fsCapabilities;
  LONG lSubscriptXSize;
  LONG lSubscriptYSize;
  LONG lSubscriptXOffset;
  LONG lSubscriptYOffset;
  LONG lSuperscriptXSize;
  LONG lSuperscriptYSize;
  LONG lSuperscriptXOffset;
  LONG lSuperscriptYOffset;
  LONG lUnderscoreSize;
  LONG lUnderscorePosition;
  LONG lStrikeoutSize;
  LONG lStrikeoutPosition;
  SHORT sKerningPairs;
  SHORT sFamilyClass;
  /* Identifies this font for FATTRS.lMatch, which is how a font picked from a GpiQueryFonts list
     is then created. */
  LONG lMatch;
  LONG FamilyNameAtom;
  LONG FaceNameAtom;
  PANOSE panose;
} FONTMETRICS, *PFONTMETRICS;

#define FM_TYPE_FIXED 0x0001
#define FM_TYPE_LICENSED 0x0002
#define FM_TYPE_KERNING 0x0004
#define FM_TYPE_DBCS 0x0010
/* Contains the FM_TYPE_DBCS bit, so compare the masked value with the whole constant: a font with
   only 0x0010 also gives nonzero when masked with 0x0018. */
#define FM_TYPE_MBCS 0x0018

#define FM_DEFN_OUTLINE 0x0001
#define FM_DEFN_IFI 0x0002
#define FM_DEFN_WIN 0x0004
#define FM_DEFN_GENERIC 0x8000

#define FM_SEL_ITALIC 0x0001
#define FM_SEL_UNDERSCORE 0x0002
#define FM_SEL_NEGATIVE 0x0004
#define FM_SEL_OUTLINE 0x0008
#define FM_SEL_STRIKEOUT 0x0010
#define FM_SEL_BOLD 0x0020

/* GpiQueryFonts options. */
#define QF_PUBLIC 0x0001L
/* May be ored with QF_PUBLIC to ask for both kinds, 0x0003; the QF_NO_ bits narrow the list
   instead. */
#define QF_PRIVATE 0x0002L
#define QF_NO_GENERIC 0x0004L
#define QF_NO_DEVICE 0x0008L

/* GpiCreateLogFont results. */
#define FONT_DEFAULT 1L
/* FONT_DEFAULT is nonzero too, so a caller that needs the requested font must compare with this
   value, not merely test for success. */
#define FONT_MATCH 2L

/* Device capabilities (DevQueryCaps indexes). */
#define CAPS_FAMILY 0L
#define CAPS_IO_CAPS 1L
#define CAPS_TECHNOLOGY 2L
#define CAPS_DRIVER_VERSION 3L
#define CAPS_HEIGHT 4L
#define CAPS_WIDTH 5L
#define CAPS_HEIGHT_IN_CHARS 6L
#define CAPS_WIDTH_IN_CHARS 7L
#define CAPS_VERTICAL_RESOLUTION 8L
#define CAPS_HORIZONTAL_RESOLUTION 9L
#define CAPS_CHAR_HEIGHT 10L
#define CAPS_CHAR_WIDTH 11L
#define CAPS_SMALL_CHAR_HEIGHT 12L
#define CAPS_SMALL_CHAR_WIDTH 13L
#define CAPS_COLORS 14L
#define CAPS_COLOR_PLANES 15L
#define CAPS_COLOR_BITCOUNT 16L
#define CAPS_COLOR_TABLE_SUPPORT 17L
#define CAPS_MOUSE_BUTTONS 18L
#define CAPS_FOREGROUND_MIX_SUPPORT 19L
#define CAPS_BACKGROUND_MIX_SUPPORT 20L
#define CAPS_VERTICAL_FONT_RES 21L
#define CAPS_HORIZONTAL_FONT_RES 22L
#define CAPS_DEVICE_FONTS 23L
/* One more than the last index, 23: an array of this many LONGs holds every capability when the
   query starts at CAPS_FAMILY. */
#define CAPS_COUNT 24L

/* Presentation space state. */
LONG APIENTRY GpiSavePS(HPS hps);
/* Takes the identifier GpiSavePS returned; by PMGPI convention a negative value counts back
   instead, -1 being the latest save. Saves made after the restored one are dropped. */
BOOL APIENTRY GpiRestorePS(HPS hps, LONG lPSid);
HDC APIENTRY GpiQueryDevice(HPS hps);
/* alArray needs room for lCount values and is filled from its first element: start CAPS_HEIGHT
   with count 2 puts the height in element 0 and the width in element 1. */
BOOL APIENTRY DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray);

/* Colours and mixes. */
BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, PLONG alTable);
/* Black is 0x000000, the same number as GPI_ERROR, so a zero result must not be taken for a
   failure. */
LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex);
/* What lColor means depends on the colour table: 1 is CLR_BLUE with the default one, but almost
   black, 0x000001, after LCOLF_RGB. */
BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor);
LONG APIENTRY GpiQueryColor(HPS hps);
BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor);
LONG APIENTRY GpiQueryBackColor(HPS hps);
BOOL APIENTRY GpiSetBackMix(HPS hps, LONG lMixMode);
LONG APIENTRY GpiQueryBackMix(HPS hps);
BOOL APIENTRY GpiSetMix(HPS hps, LONG lMixMode);

/* Text. */
BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint);
BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint);
/* Draws from the current position and moves it past the text, so successive calls continue on one
   line. The length comes from lCount, not from a NUL. */
LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCH pchString);
LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCH pchString);

/* Fonts. */
LONG APIENTRY GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts, LONG lMetricsLength,
                            PFONTMETRICS afmMetrics);
/* Only binds the font to lLcid; text uses it once GpiSetCharSet has selected that identifier. */
LONG APIENTRY GpiCreateLogFont(HPS hps, PSTR8 pName, LONG lLcid, PFATTRS pfatAttrs);
BOOL APIENTRY GpiSetCharSet(HPS hps, LONG llcid);
LONG APIENTRY GpiQueryCharSet(HPS hps);
/* By PMGPI convention an identifier in use cannot be deleted: select LCID_DEFAULT first. LCID_ALL
   stands for all of them. */
BOOL APIENTRY GpiDeleteSetId(HPS hps, LONG lLcid);
/* Describes the font selected now, so call it after GpiSetCharSet; lMetricsLength is in bytes and
   must not exceed the buffer. */
BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);

KV_EXTERN_C_END
