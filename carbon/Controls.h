// Controls.h - the Control Manager: buttons, scroll bars, text fields and custom controls in windows.
//
// A control belongs to a window, has bounds in the window's local
// coordinates, a title, a 32-bit value between a minimum and a maximum, a
// highlight state, a visibility, an activation, a reference value, tagged
// control data by part and tag, tagged properties, and an embedding parent.
// Its kind comes from its definition: a standard procID (the k...Proc
// constants) or a custom definition procedure (CreateCustomControl), which
// then receives the definition messages below for drawing, hit testing,
// tracking, keys, focus and data.
//
// A window with a root control (CreateRootControl) embeds every control
// made in it afterwards in the root; embedded controls are drawn, hidden and
// disposed of with their parent.
#pragma once

#include "carbon/Collections.h"
#include "carbon/MacWindows.h"
#include "carbon/Menus.h"

typedef struct OpaqueControlRef *ControlRef;
typedef ControlRef ControlHandle;
typedef SInt16 ControlPartCode;
typedef SInt16 ControlFocusPart;
typedef SInt16 ControlDefProcMessage;
typedef SInt16 ControlVariant;
typedef SInt16 ControlKeyFilterResult;
typedef UInt32 ControlDefType;
typedef ResType ControlDataTag;

// --- Part codes ----------------------------------------------------------------------------

enum : ControlPartCode {
  kControlNoPart = 0,
  kControlEntireControl = 0,
  kControlLabelPart = 1,
  kControlMenuPart = 2,
  kControlTrianglePart = 4,
  kControlEditTextPart = 5,
  kControlPicturePart = 6,
  kControlIconPart = 7,
  kControlButtonPart = 10,
  kControlCheckBoxPart = 11,
  kControlRadioButtonPart = 12,
  kControlUpButtonPart = 20,
  kControlDownButtonPart = 21,
  kControlPageUpPart = 22,
  kControlPageDownPart = 23,
  kControlListBoxPart = 24,
  kControlListBoxDoubleClickPart = 25,
  kControlImageWellPart = 26,
  kControlRadioGroupPart = 27,
  kControlIndicatorPart = 129,
  kControlDisabledPart = 254,
  kControlInactivePart = 255,
};

enum : ControlFocusPart {
  kControlFocusNoPart = 0,
  kControlFocusNextPart = -1,
  kControlFocusPrevPart = -2,
};

// --- Standard definitions --------------------------------------------------------------------

enum : SInt16 {
  pushButProc = 0,
  checkBoxProc = 1,
  radioButProc = 2,
  useWFont = 8,
  scrollBarProc = 16,
  kControlBevelButtonSmallBevelProc = 32,
  kControlBevelButtonNormalBevelProc = 33,
  kControlBevelButtonLargeBevelProc = 34,
  kControlSliderProc = 48,
  kControlTriangleProc = 64,
  kControlTriangleLeftFacingProc = 65,
  kControlTriangleAutoToggleProc = 66,
  kControlProgressBarProc = 80,
  kControlLittleArrowsProc = 96,
  kControlChasingArrowsProc = 112,
  kControlTabLargeProc = 128,
  kControlTabSmallProc = 129,
  kControlSeparatorLineProc = 144,
  kControlGroupBoxTextTitleProc = 160,
  kControlGroupBoxCheckBoxProc = 161,
  kControlGroupBoxPopupButtonProc = 162,
  kControlGroupBoxSecondaryTextTitleProc = 164,
  kControlImageWellProc = 176,
  kControlPlacardProc = 224,
  kControlUserPaneProc = 256,
  kControlEditTextProc = 272,
  kControlEditTextPasswordProc = 274,
  kControlStaticTextProc = 288,
  kControlPictureProc = 304,
  kControlPictureNoTrackProc = 305,
  kControlIconProc = 320,
  kControlIconNoTrackProc = 321,
  kControlWindowHeaderProc = 336,
  kControlListBoxProc = 352,
  kControlListBoxAutoSizeProc = 353,
  kControlPushButtonProc = 368,
  kControlCheckBoxProc = 369,
  kControlRadioButtonProc = 370,
  kControlScrollBarProc = 384,
  kControlScrollBarLiveProc = 386,
  kControlPopupButtonProc = 400,
  kControlRadioGroupProc = 416,
};
inline constexpr SInt16 kControlPopupFixedWidthVariant = 1 << 0;
/// A popup button's minimum naming no 'MENU' resource.
inline constexpr SInt32 kControlPopupButtonNoMenuID = -12345;

// Bevel button behaviour and content, in the minimum.
enum : SInt16 {
  kControlBehaviorPushbutton = 0,
  kControlBehaviorToggles = 0x0100,
  kControlBehaviorSticky = 0x0200,
  kControlBehaviorOffsetContents = (SInt16)0x8000,
  kControlContentIconSuiteRes = 1,
  kControlContentCIconRes = 2,
  kControlContentPictRes = 3,
};

// --- Data tags ---------------------------------------------------------------------------------

enum : ControlDataTag {
  kControlFontStyleTag = 0x666F6E74,              // 'font' ControlFontStyleRec
  kControlKeyFilterTag = 0x666C7472,              // 'fltr' ControlKeyFilterUPP
  kControlEditTextTextTag = 0x74657874,           // 'text' the characters
  kControlEditTextPasswordTag = 0x70617373,       // 'pass' the real characters
  kControlEditTextKeyFilterTag = 0x666C7472,      // 'fltr'
  kControlEditTextSelectionTag = 0x73656C65,      // 'sele' ControlEditTextSelectionRec
  kControlStaticTextTextTag = 0x74657874,         // 'text'
  kControlPopupButtonMenuHandleTag = 0x6D68616E,  // 'mhan' MenuRef
  kControlPopupButtonMenuRefTag = 0x6D68616E,     // 'mhan'
  kControlPopupButtonMenuIDTag = 0x6D6E6964,      // 'mnid' SInt16
  kControlProgressBarIndeterminateTag = 0x696E6465, // 'inde' Boolean
  kControlTabInfoTag = 0x74616269,                // 'tabi'
  kControlTabEnabledFlagTag = 0x656E6162,         // 'enab' Boolean
  kControlTabContentRectTag = 0x72656374,         // 'rect' Rect
  kControlUserPaneDrawProcTag = 0x64726177,       // 'draw'
  kControlBevelButtonContentTag = 0x636F6E74,     // 'cont'
  kControlIconResourceIDTag = 0x69726573,         // 'ires' SInt16
  kControlListBoxListHandleTag = 0x6C68616E,      // 'lhan'
  kControlGroupBoxTitleRectTag = 0x74726563,      // 'trec' Rect
};

struct ControlEditTextSelectionRec {
  SInt16 selStart; // first selected character
  SInt16 selEnd;   // one after the last
};

// --- Font styles ---------------------------------------------------------------------------------

enum : SInt16 {
  kControlUseFontMask = 0x0001,
  kControlUseFaceMask = 0x0002,
  kControlUseSizeMask = 0x0004,
  kControlUseForeColorMask = 0x0008,
  kControlUseBackColorMask = 0x0010,
  kControlUseModeMask = 0x0020,
  kControlUseJustMask = 0x0040,
  kControlUseThemeFontIDMask = 0x0080,
  kControlAddFontSizeMask = 0x0100,
  kControlAddToMetaFontMask = 0x0200,
  kControlUseAllMask = 0x00FF,
};

enum : SInt16 {
  kControlFontBigSystemFont = -1,
  kControlFontSmallSystemFont = -2,
  kControlFontSmallBoldSystemFont = -3,
  kControlFontViewSystemFont = -4,
};

// Text justification (ControlFontStyleRec.just).
enum : SInt16 {
  teFlushDefault = 0,
  teCenter = 1,
  teFlushRight = -1,
  teFlushLeft = -2,
};

struct ControlFontStyleRec {
  SInt16 flags;       // kControlUse... bits saying which fields count
  SInt16 font;        // family, or a kControlFont... meta font
  SInt16 size;        // points
  SInt16 style;       // face bits
  SInt16 mode;        // text transfer mode
  SInt16 just;        // justification
  RGBColor foreColor; // text colour
  RGBColor backColor; // background colour
};

// --- Procedures ------------------------------------------------------------------------------------

typedef void (*ControlActionProcPtr)(ControlRef theControl, ControlPartCode partCode);
typedef ControlActionProcPtr ControlActionUPP;
inline ControlActionUPP NewControlActionUPP(ControlActionProcPtr p) { return p; }
inline void DisposeControlActionUPP(ControlActionUPP) {}

/// The colour procedure: asked kControlMsgSetUpBackground (and the other
/// colour messages) before the control draws; noErr when it set the colours.
typedef OSStatus (*ControlColorProcPtr)(ControlRef inControl, SInt16 inMessage,
                                        SInt16 inDrawDepth, Boolean inDrawInColor);
typedef ControlColorProcPtr ControlColorUPP;
inline ControlColorUPP NewControlColorUPP(ControlColorProcPtr p) { return p; }

enum : ControlKeyFilterResult {
  kControlKeyFilterBlockKey = 0,
  kControlKeyFilterPassKey = 1,
};
typedef ControlKeyFilterResult (*ControlKeyFilterProcPtr)(ControlRef theControl, SInt16 *keyCode,
                                                          SInt16 *charCode,
                                                          EventModifiers *modifiers);
typedef ControlKeyFilterProcPtr ControlKeyFilterUPP;
inline ControlKeyFilterUPP NewControlKeyFilterUPP(ControlKeyFilterProcPtr p) { return p; }

/// A custom definition. param carries a pointer for several messages, so it
/// is pointer-sized.
typedef SInt32 (*ControlDefProcPtr)(SInt16 varCode, ControlRef theControl,
                                    ControlDefProcMessage message, intptr_t param);
typedef ControlDefProcPtr ControlDefUPP;
inline ControlDefUPP NewControlDefUPP(ControlDefProcPtr p) { return p; }
inline void DisposeControlDefUPP(ControlDefUPP) {}

enum : ControlDefType {
  kControlDefProcPtr = 0,
  kControlDefObjectClass = 1,
};

struct ControlDefSpec {
  ControlDefType defType; // kControlDefProcPtr
  union {
    ControlDefUPP defProc;
    void *classRef;
  } u;
};

// Definition messages and what param carries.
enum : ControlDefProcMessage {
  drawCntl = 0,       // part to draw (0 all); answer ignored
  testCntl = 1,       // point (v << 16 | h, local); answer the part
  calcCRgns = 2,      // region; old form of calcCntlRgn
  initCntl = 3,       // after creation
  dispCntl = 4,       // before disposal
  posCntl = 5,
  thumbCntl = 6,
  dragCntl = 7,
  autoTrack = 8,      // part being tracked
  calcCntlRgn = 10,   // RgnHandle to set to the control's region
  calcThumbRgn = 11,  // RgnHandle to set to the thumb's region
  drawThumbOutline = 12,
  kControlMsgDrawGhost = 13,
  kControlMsgCalcBestRect = 14,       // ControlCalcSizeRec *
  kControlMsgHandleTracking = 15,     // ControlTrackingRec *; answer the part
  kControlMsgFocus = 16,              // part asked (kControlFocus...); answer the part focused
  kControlMsgKeyDown = 17,            // ControlKeyDownRec *; answer the part
  kControlMsgIdle = 18,
  kControlMsgGetFeatures = 19,        // answer the kControl... feature bits
  kControlMsgSetData = 20,            // ControlDataAccessRec *; answer a status
  kControlMsgGetData = 21,            // ControlDataAccessRec *; answer a status
  kControlMsgActivate = 22,           // 1 activating, 0 deactivating
  kControlMsgSetUpBackground = 23,    // ControlBackgroundRec *
  kControlMsgCalcValueFromPos = 26,
  kControlMsgTestNewMsgSupport = 27,  // answer kControlSupportsNewMessages
  kControlMsgSubValueChanged = 25,
  kControlMsgSubControlAdded = 28,
  kControlMsgSubControlRemoved = 29,
  kControlMsgApplyTextColor = 30,
  kControlMsgGetRegion = 31,          // ControlGetRegionRec *
  kControlMsgFlatten = 32,
  kControlMsgSetCursor = 33,
};

inline constexpr SInt32 kControlSupportsNewMessages = 0x206F6B20; // ' ok '

// Features (kControlMsgGetFeatures, GetControlFeatures).
enum : UInt32 {
  kControlSupportsGhosting = 1u << 0,
  kControlSupportsEmbedding = 1u << 1,
  kControlSupportsFocus = 1u << 2,
  kControlWantsIdle = 1u << 3,
  kControlWantsActivate = 1u << 4,
  kControlHandlesTracking = 1u << 5,
  kControlSupportsDataAccess = 1u << 6,
  kControlHasSpecialBackground = 1u << 7,
  kControlGetsFocusOnClick = 1u << 8,
  kControlSupportsCalcBestRect = 1u << 9,
  kControlSupportsLiveFeedback = 1u << 10,
  kControlHasRadioBehavior = 1u << 11,
  kControlSupportsDragAndDrop = 1u << 12,
  kControlAutoToggles = 1u << 14,
  kControlSupportsGetRegion = 1u << 17,
};

struct ControlDataAccessRec {
  ResType tag;   // data tag
  ResType part;  // part code
  Size size;     // in: bytes of dataPtr; out (get): bytes of the datum
  Ptr dataPtr;   // the data, or null to ask only for the size
};

struct ControlKeyDownRec {
  EventModifiers modifiers;
  SInt16 keyCode;
  SInt16 charCode;
};

struct ControlTrackingRec {
  Point startPt;            // local
  EventModifiers modifiers;
  ControlActionUPP action;  // null, or the action procedure
};

struct ControlBackgroundRec {
  SInt16 depth;
  Boolean colorDevice;
};

struct ControlCalcSizeRec {
  SInt16 height;
  SInt16 width;
  SInt16 baseLine;
};

struct ControlGetRegionRec {
  RgnHandle region;
  ControlPartCode part;
};

// Collection tags of CreateCustomControl's initial data.
enum : CollectionTag {
  kControlCollectionTagBounds = 0x626F756E,   // 'boun' Rect
  kControlCollectionTagValue = 0x76616C75,    // 'valu' SInt32
  kControlCollectionTagMinimum = 0x6D696E20,  // 'min ' SInt32
  kControlCollectionTagMaximum = 0x6D617820,  // 'max ' SInt32
  kControlCollectionTagViewSize = 0x76696577, // 'view' SInt32
  kControlCollectionTagVisibility = 0x76697369, // 'visi' Boolean
  kControlCollectionTagRefCon = 0x72656663,   // 'refc' SRefCon
  kControlCollectionTagTitle = 0x7469746C,    // 'titl' length-byte title
};

// Control event kinds of kEventClassControl.
enum : UInt32 {
  kEventControlDraw = 4, // the control is to draw itself (handlers then call the next one)
};

// --- Control Manager statuses ---------------------------------------------------------------

inline constexpr OSStatus errMessageNotSupported = -30580;
inline constexpr OSStatus errDataNotSupported = -30581;
inline constexpr OSStatus errControlDoesntSupportFocus = -30582;
inline constexpr OSStatus errUnknownControl = -30584;
inline constexpr OSStatus errCouldntSetFocus = -30585;
inline constexpr OSStatus errNoRootControl = -30586;
inline constexpr OSStatus errRootAlreadyExists = -30587;
inline constexpr OSStatus errControlsAlreadyExist = -30589;
inline constexpr OSStatus errInvalidPartCode = -30588;
inline constexpr OSStatus errControlIsNotEmbedder = -30590;
inline constexpr OSStatus errDataSizeMismatch = -30591;
inline constexpr OSStatus errControlHiddenOrDisabled = -30592;
inline constexpr OSStatus errCantEmbedIntoSelf = -30594;
inline constexpr OSStatus errCantEmbedRoot = -30595;
inline constexpr OSStatus controlPropertyInvalid = -5603;
inline constexpr OSStatus controlPropertyNotFoundErr = -5604;

// --- Creation and disposal ----------------------------------------------------------------------

/// A standard control of procID (with its variant in the low bits) in
/// window; its reference value is refCon. A popup button's minimum names its
/// 'MENU' resource (kControlPopupButtonNoMenuID: none); a tabs control's
/// value names its 'tab#' resource; null for an unknown procID.
ControlRef NewControl(WindowRef owningWindow, const Rect *boundsRect, ConstStr255Param controlTitle,
                      Boolean initiallyVisible, SInt16 initialValue, SInt16 minimumValue,
                      SInt16 maximumValue, SInt16 procID, SRefCon controlReference);
/// A control of a custom definition; initData (optional) gives the
/// kControlCollectionTag... values. The definition gets initCntl first.
OSStatus CreateCustomControl(WindowRef owningWindow, const Rect *contBounds,
                             const ControlDefSpec *def, Collection initData,
                             ControlRef *outControl);
/// Disposes of the control and its embedded controls.
void DisposeControl(ControlRef theControl);
/// Disposes of every control of a window (the root control too).
void KillControls(WindowRef theWindow);
Boolean IsValidControlHandle(ControlRef theControl);
WindowRef GetControlOwner(ControlRef control);

// --- Embedding ----------------------------------------------------------------------------------

OSErr CreateRootControl(WindowRef inWindow, ControlRef *outControl);
OSErr GetRootControl(WindowRef inWindow, ControlRef *outControl);
OSErr EmbedControl(ControlRef inControl, ControlRef inContainer);
/// Embeds the control in the innermost embedder whose bounds hold it.
OSErr AutoEmbedControl(ControlRef inControl, WindowRef inWindow);
OSErr GetSuperControl(ControlRef inControl, ControlRef *outParent);
OSErr CountSubControls(ControlRef inControl, UInt16 *outNumChildren);
OSErr GetIndexedSubControl(ControlRef inControl, UInt16 inIndex, ControlRef *outSubControl);

// --- Values, title and reference -----------------------------------------------------------------

/// Values stay within minimum and maximum: setting either limit pulls the
/// value (and, when they cross, the other limit) along.
SInt32 GetControl32BitValue(ControlRef theControl);
void SetControl32BitValue(ControlRef theControl, SInt32 newValue);
SInt32 GetControl32BitMinimum(ControlRef theControl);
void SetControl32BitMinimum(ControlRef theControl, SInt32 newMinimum);
SInt32 GetControl32BitMaximum(ControlRef theControl);
void SetControl32BitMaximum(ControlRef theControl, SInt32 newMaximum);
/// The 16-bit forms, clamped to 16 bits.
SInt16 GetControlValue(ControlRef theControl);
void SetControlValue(ControlRef theControl, SInt16 newValue);
SInt16 GetControlMinimum(ControlRef theControl);
void SetControlMinimum(ControlRef theControl, SInt16 newMinimum);
SInt16 GetControlMaximum(ControlRef theControl);
void SetControlMaximum(ControlRef theControl, SInt16 newMaximum);
/// The visible part of a scroll bar's range (its thumb's proportion).
SInt32 GetControlViewSize(ControlRef theControl);
void SetControlViewSize(ControlRef theControl, SInt32 newViewSize);

void SetControlTitle(ControlRef theControl, ConstStr255Param title);
void GetControlTitle(ControlRef theControl, Str255 title);
void SetControlReference(ControlRef theControl, SRefCon data);
SRefCon GetControlReference(ControlRef theControl);
void SetControlAction(ControlRef theControl, ControlActionUPP actionProc);
ControlActionUPP GetControlAction(ControlRef theControl);
SInt16 GetControlVariant(ControlRef theControl);
/// The data handle a custom definition keeps with its control.
void SetControlDataHandle(ControlRef inControl, Handle inHandle);
Handle GetControlDataHandle(ControlRef inControl);
OSStatus SetControlColorProc(ControlRef inControl, ControlColorUPP inProc);
/// Sets the current port's background to the control's own: its colour
/// procedure is asked kControlMsgSetUpBackground.
OSErr SetUpControlBackground(ControlRef inControl, SInt16 inDepth, Boolean inIsColorDevice);

// --- Data and properties -------------------------------------------------------------------------

/// Standard controls keep any tag of any part; 'text' of edit and static
/// text is their text, and 'font' applies a ControlFontStyleRec. Custom
/// controls get kControlMsgSetData and kControlMsgGetData.
OSErr SetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inSize,
                     const void *inData);
/// Copies at most inBufferSize bytes; errDataNotSupported when absent.
/// outActualSize (optional) receives the datum's whole size.
OSErr GetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName,
                     Size inBufferSize, void *inBuffer, Size *outActualSize);
OSErr GetControlDataSize(ControlRef inControl, ControlPartCode inPart, ResType inTagName,
                         Size *outMaxSize);
OSErr SetControlFontStyle(ControlRef inControl, const ControlFontStyleRec *inStyle);

OSStatus SetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag,
                            UInt32 propertySize, const void *propertyData);
/// controlPropertyNotFoundErr when absent; errDataSizeMismatch (nothing
/// copied) when bufferSize is smaller than the stored size.
OSStatus GetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag,
                            UInt32 bufferSize, UInt32 *actualSize, void *propertyBuffer);
OSStatus GetControlPropertySize(ControlRef control, OSType propertyCreator, OSType propertyTag,
                                UInt32 *size);
OSStatus RemoveControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag);

// --- Appearance, visibility and activation ----------------------------------------------------------

/// Highlights a part (0 none, kControlInactivePart inactive).
void HiliteControl(ControlRef theControl, ControlPartCode hiliteState);
ControlPartCode GetControlHilite(ControlRef inControl);
Boolean IsControlHilited(ControlRef inControl);
OSErr ActivateControl(ControlRef inControl);
OSErr DeactivateControl(ControlRef inControl);
Boolean IsControlActive(ControlRef inControl);
OSErr SetControlVisibility(ControlRef inControl, Boolean inIsVisible, Boolean inDoDraw);
Boolean IsControlVisible(ControlRef inControl);
void ShowControl(ControlRef theControl);
void HideControl(ControlRef theControl);
void Draw1Control(ControlRef theControl);
void DrawControls(WindowRef theWindow);
void UpdateControls(WindowRef inWindow, RgnHandle inUpdateRegion);

// --- Geometry --------------------------------------------------------------------------------------

Rect *GetControlBounds(ControlRef control, Rect *bounds);
void SetControlBounds(ControlRef control, const Rect *bounds);
void MoveControl(ControlRef theControl, SInt16 h, SInt16 v);
void SizeControl(ControlRef theControl, SInt16 w, SInt16 h);
OSStatus GetControlRegion(ControlRef inControl, ControlPartCode inPart, RgnHandle outRegion);

// --- Hit testing, tracking and keys ------------------------------------------------------------------

/// The part under a local point; 0 for a hidden or inactive control.
ControlPartCode TestControl(ControlRef theControl, Point testPoint);
/// The front-most visible, active control of a window under a local point.
ControlPartCode FindControl(Point testPoint, WindowRef theWindow, ControlRef *theControl);
ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode *outPart);
/// Tracks a click from startPoint until the mouse is released and answers
/// the part it was released in (0: outside). While the mouse is down in an
/// arrow or page part the action procedure is called (-1: the control's own
/// action).
ControlPartCode HandleControlClick(ControlRef inControl, Point inWhere,
                                   EventModifiers inModifiers, ControlActionUPP inAction);
ControlPartCode TrackControl(ControlRef theControl, Point startPoint, ControlActionUPP actionProc);
/// Gives a key to a control; answers the part it went to.
ControlPartCode HandleControlKey(ControlRef inControl, SInt16 inKeyCode, SInt16 inCharCode,
                                 EventModifiers inModifiers);
void IdleControls(WindowRef inWindow);
OSErr GetControlFeatures(ControlRef inControl, UInt32 *outFeatures);

// --- Keyboard focus ------------------------------------------------------------------------------------

OSErr SetKeyboardFocus(WindowRef inWindow, ControlRef inControl, ControlFocusPart inPart);
/// The control of a window that has the focus (null: none).
OSErr GetKeyboardFocus(WindowRef inWindow, ControlRef *outControl);
OSErr ClearKeyboardFocus(WindowRef inWindow);
/// Moves the focus to the next (previous) visible, active control that takes
/// the focus, in the order the controls were made, wrapping around.
OSErr AdvanceKeyboardFocus(WindowRef inWindow);
OSErr ReverseKeyboardFocus(WindowRef inWindow);
