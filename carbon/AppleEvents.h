// AppleEvents.h - the Apple Event Manager: descriptors, lists and the handlers of high-level events.
//
// A descriptor is a typed datum; a list holds descriptors by index (from 1),
// an Apple event holds parameters and attributes by keyword. Every
// descriptor an AE call creates is freed with AEDisposeDesc. The Carbon
// event loop hands each high-level event to AEProcessAppleEvent, which calls
// the handler installed for the event's class and id (typeWildCard matches
// any).
#pragma once

#include "carbon/Files.h"

typedef FourCharCode DescType;
typedef FourCharCode AEKeyword;
typedef FourCharCode AEEventClass;
typedef FourCharCode AEEventID;
typedef SInt16 AEReturnID;
typedef SInt32 AETransactionID;
typedef struct OpaqueAEDataStorageType *AEDataStorage;

struct AEDesc {
  DescType descriptorType; // the datum's type
  AEDataStorage dataHandle; // the datum (null for typeNull)
};
typedef AEDesc AEDescList;
typedef AEDesc AERecord;
typedef AEDesc AEAddressDesc;
typedef AEDesc AppleEvent;
typedef AppleEvent *AppleEventPtr;

struct EventRecord; // carbon/Events.h

enum : DescType {
  typeNull = 0x6E756C6C,          // 'null'
  typeWildCard = 0x2A2A2A2A,      // '****'
  typeAEList = 0x6C697374,        // 'list'
  typeAERecord = 0x7265636F,      // 'reco'
  typeAppleEvent = 0x61657674,    // 'aevt'
  typeType = 0x74797065,          // 'type'
  typeBoolean = 0x626F6F6C,       // 'bool'
  typeSInt16 = 0x73686F72,        // 'shor'
  typeSInt32 = 0x6C6F6E67,        // 'long'
  typeChar = 0x54455854,          // 'TEXT'
  typeFSRef = 0x66737266,         // 'fsrf'
  typeFSS = 0x66737320,           // 'fss '
  typeAlias = 0x616C6973,         // 'alis'
  typeProcessSerialNumber = 0x70736E20, // 'psn '
  typeApplSignature = 0x7369676E, // 'sign'
};

enum : AEKeyword {
  keyDirectObject = 0x2D2D2D2D,   // '----'
  keyErrorNumber = 0x6572726E,    // 'errn'
  keyEventClassAttr = 0x6576636C, // 'evcl'
  keyEventIDAttr = 0x65766964,    // 'evid'
  keyAddressAttr = 0x61646472,    // 'addr'
  keyMissedKeywordAttr = 0x6D697373, // 'miss'
};

enum : AEEventClass {
  kCoreEventClass = 0x61657674,   // 'aevt'
};
enum : AEEventID {
  kAEOpenApplication = 0x6F617070, // 'oapp'
  kAEOpenDocuments = 0x6F646F63,   // 'odoc'
  kAEPrintDocuments = 0x70646F63,  // 'pdoc'
  kAEQuitApplication = 0x71756974, // 'quit'
  kAEReopenApplication = 0x72617070, // 'rapp'
};

inline constexpr AEReturnID kAutoGenerateReturnID = -1;
inline constexpr AETransactionID kAnyTransactionID = 0;

inline constexpr OSErr errAECoercionFail = -1700;
inline constexpr OSErr errAEDescNotFound = -1701;
inline constexpr OSErr errAECorruptData = -1702;
inline constexpr OSErr errAEWrongDataType = -1703;
inline constexpr OSErr errAENotAEDesc = -1704;
inline constexpr OSErr errAEBadListItem = -1705;
inline constexpr OSErr errAENotAppleEvent = -1707;
inline constexpr OSErr errAEEventNotHandled = -1708;
inline constexpr OSErr errAEHandlerNotFound = -1717;
inline constexpr OSErr errAEIllegalIndex = -1719;

typedef OSErr (*AEEventHandlerProcPtr)(const AppleEvent *theAppleEvent, AppleEvent *reply,
                                       SRefCon handlerRefcon);
typedef AEEventHandlerProcPtr AEEventHandlerUPP;
inline AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr p) { return p; }
inline void DisposeAEEventHandlerUPP(AEEventHandlerUPP) {}

// --- Handlers --------------------------------------------------------------------------

/// Installs (or replaces) the handler of a class and id.
OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID,
                            AEEventHandlerUPP handler, SRefCon handlerRefcon,
                            Boolean isSysHandler);
OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID,
                           AEEventHandlerUPP handler, Boolean isSysHandler);
/// Dispatches the high-level event that theEventRecord stands for to its
/// handler; errAEHandlerNotFound when no handler takes it.
OSErr AEProcessAppleEvent(const EventRecord *theEventRecord);

// --- Descriptors -----------------------------------------------------------------------------

void AEInitializeDesc(AEDesc *desc);
/// A descriptor holding a copy of dataSize bytes.
OSErr AECreateDesc(DescType typeCode, const void *dataPtr, Size dataSize, AEDesc *result);
OSErr AEDisposeDesc(AEDesc *theAEDesc);
OSErr AEDuplicateDesc(const AEDesc *theAEDesc, AEDesc *result);
Size AEGetDescDataSize(const AEDesc *theAEDesc);
OSErr AEGetDescData(const AEDesc *theAEDesc, void *dataPtr, Size maximumSize);
/// A copy of desc as toType: the same type copies; 'fss ' and 'fsrf'
/// convert into each other; errAECoercionFail otherwise.
OSErr AECoerceDesc(const AEDesc *theAEDesc, DescType toType, AEDesc *result);

// --- Lists ---------------------------------------------------------------------------------

OSErr AECreateList(const void *factoringPtr, Size factoredSize, Boolean isRecord,
                   AEDescList *resultList);
OSErr AECountItems(const AEDescList *theAEDescList, SInt32 *theCount);
/// Puts a datum at index (0 or count + 1: appends).
OSErr AEPutPtr(AEDescList *theAEDescList, SInt32 index, DescType typeCode, const void *dataPtr,
               Size dataSize);
OSErr AEPutDesc(AEDescList *theAEDescList, SInt32 index, const AEDesc *theAEDesc);
/// Copies item index as desiredType (typeWildCard: as it is) into dataPtr,
/// at most maximumSize bytes; actualSize receives the whole size.
OSErr AEGetNthPtr(const AEDescList *theAEDescList, SInt32 index, DescType desiredType,
                  AEKeyword *theAEKeyword, DescType *typeCode, void *dataPtr, Size maximumSize,
                  Size *actualSize);
OSErr AEGetNthDesc(const AEDescList *theAEDescList, SInt32 index, DescType desiredType,
                   AEKeyword *theAEKeyword, AEDesc *result);

// --- Apple events -----------------------------------------------------------------------------

OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID,
                         const AEAddressDesc *target, AEReturnID returnID,
                         AETransactionID transactionID, AppleEvent *result);
OSErr AEPutParamPtr(AppleEvent *theAppleEvent, AEKeyword theAEKeyword, DescType typeCode,
                    const void *dataPtr, Size dataSize);
OSErr AEPutParamDesc(AppleEvent *theAppleEvent, AEKeyword theAEKeyword, const AEDesc *theAEDesc);
OSErr AEGetParamPtr(const AppleEvent *theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                    DescType *typeCode, void *dataPtr, Size maximumSize, Size *actualSize);
/// The parameter as desiredType (a list for typeAEList); errAEDescNotFound
/// when absent.
OSErr AEGetParamDesc(const AppleEvent *theAppleEvent, AEKeyword theAEKeyword,
                     DescType desiredType, AEDesc *result);
OSErr AEPutAttributePtr(AppleEvent *theAppleEvent, AEKeyword theAEKeyword, DescType typeCode,
                        const void *dataPtr, Size dataSize);
/// Attributes: keyEventClassAttr and keyEventIDAttr (typeType) of every event.
OSErr AEGetAttributePtr(const AppleEvent *theAppleEvent, AEKeyword theAEKeyword,
                        DescType desiredType, DescType *typeCode, void *dataPtr, Size maximumSize,
                        Size *actualSize);
