// AppleEvents.cpp - the stand-in's Apple Event Manager: descriptors, lists, events and their handlers.
//
// A descriptor's data is a storage record of our own: plain bytes, or a
// list of descriptors, or (for Apple events and records) parameters and
// attributes by keyword. Disposing of a descriptor frees everything it
// holds. Tests deliver the system's events (StandinSendAppleEvent) or queue
// them for the event loop's AEProcessAppleEvent.
#include "carbon/AppleEvents.h"
#include "carbon/MacErrors.h"

#include "standin/ToolboxPrivate.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <utility>
#include <vector>

using namespace standin;

// Keeps Apple events as trees of descriptors that own their storage, and runs them through a table
// of handlers. Data enters as raw bytes that become a descriptor, and every put stores a deep
// copy, so callers still dispose of their own. Reads go through coerce, which either copies the
// value or converts between the two file types, and the Ptr readers then copy the bytes out
// through copyOut. Sent and queued events both end in dispatch, which tries handlers from exact to
// wildcard and then frees the event. The handler table and the queue are shared by the whole
// process until ResetAppleEvents.
struct OpaqueAEDataStorageType {
  std::vector<UInt8> bytes;                              // a plain datum
  std::vector<std::pair<AEKeyword, AEDesc>> items;       // list items, or record fields
  std::map<AEKeyword, AEDesc> attributes;                // an Apple event's attributes
};

namespace {


struct HandlerEntry {
  AEEventHandlerUPP handler;
  SRefCon refCon;
};

// Keyed by class and ID, either of which may be typeWildCard. One pair holds one handler.
std::map<std::pair<AEEventClass, AEEventID>, HandlerEntry> gHandlers;
// Events waiting for AEProcessAppleEvent, oldest at the front. The queue owns their storage, but
// its elements are plain structs, so removing one frees nothing by itself.
std::deque<AppleEvent> gQueue;

// These three types keep their content in items, so their bytes stay empty and their data size
// reads as 0.
bool isContainer(DescType type) {
  return type == typeAEList || type == typeAERecord || type == typeAppleEvent;
}

// The caller owns the new storage and must pass it on or release it with disposeStorage.
AEDesc makeDesc(DescType type) {
  AEDesc desc{type, new OpaqueAEDataStorageType};
  return desc;
}

// Frees depth first, because the vector and map destroy only the AEDesc structs and not the
// storage those point to. The handle is nulled afterwards, so a second call on the same descriptor
// does nothing. Another struct copied by plain assignment would still point at the freed storage,
// which is why stored values are made with duplicate.
void disposeStorage(AEDesc &desc) {
  if (!desc.dataHandle)
    return;
  for (auto &item : desc.dataHandle->items)
    disposeStorage(item.second);
  for (auto &attribute : desc.dataHandle->attributes)
    disposeStorage(attribute.second);
  delete desc.dataHandle;
  desc.dataHandle = nullptr;
}

// A deep copy: nested items and attributes get storage of their own, so either tree can be
// disposed of without touching the other. A descriptor without storage keeps its type and its null
// handle.
AEDesc duplicate(const AEDesc &desc) {
  if (!desc.dataHandle)
    return AEDesc{desc.descriptorType, nullptr};
  AEDesc copy = makeDesc(desc.descriptorType);
  copy.dataHandle->bytes = desc.dataHandle->bytes;
  for (const auto &item : desc.dataHandle->items)
    copy.dataHandle->items.emplace_back(item.first, duplicate(item.second));
  for (const auto &attribute : desc.dataHandle->attributes)
    copy.dataHandle->attributes[attribute.first] = duplicate(attribute.second);
  return copy;
}

// Copies size bytes, so the caller's buffer may go away afterwards. The size must not be negative,
// and data may be null only when size is 0; AECreateDesc checks both before calling here.
AEDesc dataDesc(DescType type, const void *data, Size size) {
  AEDesc desc = makeDesc(type);
  const auto *bytes = static_cast<const UInt8 *>(data);
  desc.dataHandle->bytes.assign(bytes, bytes + size);
  return desc;
}

// 'fss ' and 'fsrf' convert into each other through the File Manager.
OSErr coerce(const AEDesc &desc, DescType toType, AEDesc *result) {
  // A wildcard or matching type needs no conversion and also works for containers and for
  // descriptors without storage. The result is a copy the caller must dispose of. On each failure
  // below, the result is left untouched.
  if (toType == typeWildCard || toType == desc.descriptorType) {
    *result = duplicate(desc);
    return 0;
  }
  if (!desc.dataHandle)
    return errAECoercionFail;
  const std::vector<UInt8> &bytes = desc.dataHandle->bytes;
  // The size must match exactly before the bytes are read as a struct. They are copied into a
  // local because a byte vector promises nothing about the alignment an FSSpec needs.
  if (desc.descriptorType == typeFSS && toType == typeFSRef && bytes.size() == sizeof(FSSpec)) {
    FSSpec spec;
    std::memcpy(&spec, bytes.data(), sizeof spec);
    FSRef ref;
    if (FSMakeFSRef(spec.vRefNum, spec.parID, spec.name, &ref) != 0)
      return errAECoercionFail;
    *result = dataDesc(typeFSRef, &ref, sizeof ref);
    return 0;
  }
  if (desc.descriptorType == typeFSRef && toType == typeFSS && bytes.size() == sizeof(FSRef)) {
    FSRef ref;
    std::memcpy(&ref, bytes.data(), sizeof ref);
    FSSpec spec;
    // Only the FSSpec is asked for, so the catalog info, name and parent arguments stay null. A
    // file reference that the File Manager cannot resolve makes the coercion fail.
    if (FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) != 0)
      return errAECoercionFail;
    *result = dataDesc(typeFSS, &spec, sizeof spec);
    return 0;
  }
  return errAECoercionFail;
}

// The item at a 1-based index of a list, record or event, with its keyword.
OSErr nthItem(const AEDescList &list, SInt32 index, AEKeyword *keyword, const AEDesc **item) {
  if (!isContainer(list.descriptorType) || !list.dataHandle)
    return errAEWrongDataType;
  const auto &items = list.dataHandle->items;
  // With three items, 1 to 3 are valid, while 0 and 4 give errAEIllegalIndex. The item handed back
  // points into the list's own vector, so it is good only until the list is changed or disposed
  // of.
  if (index < 1 || index > SInt32(items.size()))
    return errAEIllegalIndex;
  // Items of a plain list carry typeWildCard here, since AEPutDesc stores that as their keyword;
  // record and event fields give their real one.
  if (keyword)
    *keyword = items[size_t(index) - 1].first;
  *item = &items[size_t(index) - 1].second;
  return 0;
}

// Works on a temporary coerced copy, which it frees before returning. When coerce fails, that copy
// was never filled, so the early return has nothing to free.
OSErr copyOut(const AEDesc &desc, DescType desiredType, DescType *typeCode, void *dataPtr,
              Size maximumSize, Size *actualSize) {
  AEDesc converted{typeNull, nullptr};
  if (OSErr err = coerce(desc, desiredType, &converted); err != 0)
    return err;
  Size size = converted.dataHandle ? Size(converted.dataHandle->bytes.size()) : 0;
  if (typeCode)
    *typeCode = converted.descriptorType;
  // Reports the full size even when the buffer is smaller: for 8 bytes of data and a maximumSize
  // of 4, 4 bytes are copied and 8 is reported. A caller can therefore pass a null buffer to learn
  // the size first.
  if (actualSize)
    *actualSize = size;
  if (dataPtr && maximumSize > 0 && size > 0)
    std::memcpy(dataPtr, converted.dataHandle->bytes.data(), size_t(std::min(size, maximumSize)));
  disposeStorage(converted);
  return 0;
}

// Builds an event whose direct object is a list of file references. With null items or a count of
// 0 or less, the event has no direct object at all, rather than an empty list.
AppleEvent makeEvent(AEEventClass eventClass, AEEventID eventID, const FSRef *items, int count) {
  AppleEvent event{typeNull, nullptr};
  AECreateAppleEvent(eventClass, eventID, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event);
  if (items && count > 0) {
    AEDescList list{typeNull, nullptr};
    AECreateList(nullptr, 0, false, &list);
    for (int k = 0; k < count; ++k)
      AEPutPtr(&list, 0, typeFSRef, &items[k], sizeof(FSRef));
    // The event takes its own copy of the list, so the local one has to be disposed of here.
    AEPutParamDesc(&event, keyDirectObject, &list);
    AEDisposeDesc(&list);
  }
  return event;
}

// Takes over the event and frees it whatever the outcome, so callers must not use or dispose of it
// afterwards. The answer is that of the last handler run, or errAEHandlerNotFound when no key
// matched.
OSErr dispatch(AppleEvent &event) {
  // Both stay 0 if the attribute cannot be read, as the results of the two calls are not checked.
  DescType eventClass = 0, eventID = 0;
  AEGetAttributePtr(&event, keyEventClassAttr, typeType, nullptr, &eventClass, sizeof eventClass, nullptr);
  AEGetAttributePtr(&event, keyEventIDAttr, typeType, nullptr, &eventID, sizeof eventID, nullptr);
  // The order sets the priority: the exact pair, then any ID of this class, then this ID in any
  // class, then the catch-all.
  const std::pair<AEEventClass, AEEventID> keys[] = {
      {eventClass, eventID}, {eventClass, typeWildCard}, {typeWildCard, eventID}, {typeWildCard, typeWildCard}};
  OSErr result = errAEHandlerNotFound;
  for (const auto &key : keys) {
    auto it = gHandlers.find(key);
    if (it == gHandlers.end())
      continue;
    // Each handler gets a fresh reply, so nothing written by one that declined reaches the next.
    // Replies are discarded after the call; only the handler's result code gets back to the
    // sender.
    AppleEvent reply{typeNull, nullptr};
    AECreateAppleEvent(eventClass, eventID, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &reply);
    result = it->second.handler(&event, &reply, it->second.refCon);
    AEDisposeDesc(&reply);
    // A handler that declines lets the next, wider one try.
    if (result != errAEEventNotHandled)
      break;
  }
  AEDisposeDesc(&event);
  return result;
}

// Makes a descriptor of the data, hands it to put (which copies it) and
// frees it: put's answer, or the failure to make the descriptor.
template <class Put> OSErr putAsDesc(DescType typeCode, const void *dataPtr, Size dataSize, Put put) {
  // Starts as a null descriptor, so nothing is left to free if AECreateDesc refuses the arguments.
  AEDesc desc{typeNull, nullptr};
  if (OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &desc); err != 0)
    return err;
  OSErr err = put(&desc);
  AEDisposeDesc(&desc);
  return err;
}

} // namespace

namespace standin {

// Queued events are disposed of before the clear, since clearing the deque would drop the only
// pointers to their storage.
void ResetAppleEvents() {
  gHandlers.clear();
  for (AppleEvent &event : gQueue)
    disposeStorage(event);
  gQueue.clear();
}

} // namespace standin

// --- Handlers -----------------------------------------------------------------------------------

OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID,
                            AEEventHandlerUPP handler, SRefCon handlerRefcon,
                            Boolean isSysHandler) {
  (void)isSysHandler;
  if (!handler)
    return paramErr;
  // Installing again for the same pair replaces the earlier handler and its refCon. System and
  // application handlers share this one table.
  gHandlers[{theAEEventClass, theAEEventID}] = HandlerEntry{handler, handlerRefcon};
  return 0;
}

OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID,
                           AEEventHandlerUPP handler, Boolean isSysHandler) {
  (void)isSysHandler;
  // A null handler removes whatever is installed for the pair; otherwise the entry goes only if
  // its handler is the one given.
  auto it = gHandlers.find({theAEEventClass, theAEEventID});
  if (it == gHandlers.end() || (handler && it->second.handler != handler))
    return errAEHandlerNotFound;
  gHandlers.erase(it);
  return 0;
}

// The event record only says that a high-level event arrived: the event
// itself is the oldest one queued.
OSErr AEProcessAppleEvent(const EventRecord *theEventRecord) {
  (void)theEventRecord;
  if (gQueue.empty())
    return errAENotAppleEvent;
  // The struct copy takes over the storage, and pop_front then drops only the queue's struct. The
  // event leaves the queue before its handler runs, so a handler that queues or processes further
  // events does not meet it again.
  AppleEvent event = gQueue.front();
  gQueue.pop_front();
  return dispatch(event);
}

// --- Descriptors --------------------------------------------------------------------------------

void AEInitializeDesc(AEDesc *desc) {
  if (desc)
    *desc = AEDesc{typeNull, nullptr};
}

// Overwrites the result without disposing of what it held. A typeNull descriptor gets no storage,
// and any data passed with it is dropped.
OSErr AECreateDesc(DescType typeCode, const void *dataPtr, Size dataSize, AEDesc *result) {
  if (!result || dataSize < 0 || (dataSize > 0 && !dataPtr))
    return paramErr;
  *result = typeCode == typeNull ? AEDesc{typeNull, nullptr} : dataDesc(typeCode, dataPtr, dataSize);
  return 0;
}

OSErr AEDisposeDesc(AEDesc *theAEDesc) {
  if (!theAEDesc)
    return paramErr;
  // Also resets the type below, so the caller is left with a null descriptor that can be disposed
  // of again or reused.
  disposeStorage(*theAEDesc);
  theAEDesc->descriptorType = typeNull;
  return 0;
}

OSErr AEDuplicateDesc(const AEDesc *theAEDesc, AEDesc *result) {
  if (!theAEDesc || !result)
    return paramErr;
  *result = duplicate(*theAEDesc);
  return 0;
}

Size AEGetDescDataSize(const AEDesc *theAEDesc) {
  return theAEDesc && theAEDesc->dataHandle ? Size(theAEDesc->dataHandle->bytes.size()) : 0;
}

// Copies at most maximumSize bytes and does not say when data was cut short; AEGetDescDataSize
// gives the full size. Containers and null descriptors copy nothing and still return 0.
OSErr AEGetDescData(const AEDesc *theAEDesc, void *dataPtr, Size maximumSize) {
  if (!theAEDesc || !dataPtr || maximumSize < 0)
    return paramErr;
  if (theAEDesc->dataHandle && !theAEDesc->dataHandle->bytes.empty())
    std::memcpy(dataPtr, theAEDesc->dataHandle->bytes.data(),
                std::min<size_t>(size_t(maximumSize), theAEDesc->dataHandle->bytes.size()));
  return 0;
}

OSErr AECoerceDesc(const AEDesc *theAEDesc, DescType toType, AEDesc *result) {
  if (!theAEDesc || !result)
    return paramErr;
  *result = AEDesc{typeNull, nullptr};
  // The result was set to a null descriptor first, so after a failed coercion the caller holds
  // nothing to free.
  return coerce(*theAEDesc, toType, result);
}

// --- Lists ------------------------------------------------------------------------------------------

OSErr AECreateList(const void *factoringPtr, Size factoredSize, Boolean isRecord,
                   AEDescList *resultList) {
  (void)factoringPtr;
  (void)factoredSize;
  if (!resultList)
    return paramErr;
  *resultList = makeDesc(isRecord ? typeAERecord : typeAEList);
  return 0;
}

OSErr AECountItems(const AEDescList *theAEDescList, SInt32 *theCount) {
  if (!theAEDescList || !theCount)
    return paramErr;
  if (!isContainer(theAEDescList->descriptorType) || !theAEDescList->dataHandle)
    return errAEWrongDataType;
  *theCount = SInt32(theAEDescList->dataHandle->items.size());
  return 0;
}

OSErr AEPutDesc(AEDescList *theAEDescList, SInt32 index, const AEDesc *theAEDesc) {
  if (!theAEDescList || !theAEDesc)
    return paramErr;
  // Only true lists are accepted, as records and events take their fields by keyword through
  // AEPutParamDesc.
  if (theAEDescList->descriptorType != typeAEList || !theAEDescList->dataHandle)
    return errAEWrongDataType;
  auto &items = theAEDescList->dataHandle->items;
  // With two items, index 0 or 3 appends, 1 or 2 replaces, and 4 or a negative index is refused.
  if (index == 0 || index == SInt32(items.size()) + 1) {
    items.emplace_back(typeWildCard, duplicate(*theAEDesc));
    return 0;
  }
  if (index < 1 || index > SInt32(items.size()))
    return errAEIllegalIndex;
  // The old item's storage must go before the slot is overwritten, or its last pointer would be
  // lost.
  disposeStorage(items[size_t(index) - 1].second);
  items[size_t(index) - 1].second = duplicate(*theAEDesc);
  return 0;
}

OSErr AEPutPtr(AEDescList *theAEDescList, SInt32 index, DescType typeCode, const void *dataPtr,
               Size dataSize) {
  return putAsDesc(typeCode, dataPtr, dataSize,
                   [&](const AEDesc *desc) { return AEPutDesc(theAEDescList, index, desc); });
}

OSErr AEGetNthDesc(const AEDescList *theAEDescList, SInt32 index, DescType desiredType,
                   AEKeyword *theAEKeyword, AEDesc *result) {
  if (!theAEDescList || !result)
    return paramErr;
  *result = AEDesc{typeNull, nullptr};
  const AEDesc *item = nullptr;
  if (OSErr err = nthItem(*theAEDescList, index, theAEKeyword, &item); err != 0)
    return err;
  // Hands out a copy, so the caller disposes of it separately from the list.
  return coerce(*item, desiredType, result);
}

OSErr AEGetNthPtr(const AEDescList *theAEDescList, SInt32 index, DescType desiredType,
                  AEKeyword *theAEKeyword, DescType *typeCode, void *dataPtr, Size maximumSize,
                  Size *actualSize) {
  if (!theAEDescList)
    return paramErr;
  const AEDesc *item = nullptr;
  if (OSErr err = nthItem(*theAEDescList, index, theAEKeyword, &item); err != 0)
    return err;
  return copyOut(*item, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

// --- Apple events -------------------------------------------------------------------------------------

OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID,
                         const AEAddressDesc *target, AEReturnID returnID,
                         AETransactionID transactionID, AppleEvent *result) {
  (void)target;
  (void)returnID;
  (void)transactionID;
  if (!result)
    return paramErr;
  *result = makeDesc(typeAppleEvent);
  // Only the class and ID are recorded, and dispatch reads them back to choose a handler. The
  // target, return ID and transaction ID are not stored, so asking for them as attributes gives
  // errAEDescNotFound unless they were put there.
  result->dataHandle->attributes[keyEventClassAttr] =
      dataDesc(typeType, &theAEEventClass, sizeof theAEEventClass);
  result->dataHandle->attributes[keyEventIDAttr] = dataDesc(typeType, &theAEEventID, sizeof theAEEventID);
  return 0;
}

namespace {

// Returns the stored field itself, not a copy, so AEPutParamDesc can replace it in place. The
// pointer may dangle once another field is added, because the vector can move its items. A null
// event simply finds nothing.
AEDesc *findParam(const AppleEvent *event, AEKeyword keyword) {
  if (!event || !event->dataHandle)
    return nullptr;
  for (auto &item : event->dataHandle->items)
    if (item.first == keyword)
      return &item.second;
  return nullptr;
}

} // namespace

OSErr AEPutParamDesc(AppleEvent *theAppleEvent, AEKeyword theAEKeyword, const AEDesc *theAEDesc) {
  if (!theAppleEvent || !theAEDesc || !theAppleEvent->dataHandle ||
      !isContainer(theAppleEvent->descriptorType))
    return errAEWrongDataType;
  // Replacing an existing field keeps one entry per keyword and leaves its position, and so its
  // index for AEGetNthDesc, unchanged.
  if (AEDesc *old = findParam(theAppleEvent, theAEKeyword)) {
    disposeStorage(*old);
    *old = duplicate(*theAEDesc);
  } else {
    theAppleEvent->dataHandle->items.emplace_back(theAEKeyword, duplicate(*theAEDesc));
  }
  return 0;
}

OSErr AEPutParamPtr(AppleEvent *theAppleEvent, AEKeyword theAEKeyword, DescType typeCode,
                    const void *dataPtr, Size dataSize) {
  return putAsDesc(typeCode, dataPtr, dataSize, [&](const AEDesc *desc) {
    return AEPutParamDesc(theAppleEvent, theAEKeyword, desc);
  });
}

OSErr AEGetParamPtr(const AppleEvent *theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                    DescType *typeCode, void *dataPtr, Size maximumSize, Size *actualSize) {
  const AEDesc *param = findParam(theAppleEvent, theAEKeyword);
  if (!param)
    return errAEDescNotFound;
  return copyOut(*param, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr AEGetParamDesc(const AppleEvent *theAppleEvent, AEKeyword theAEKeyword,
                     DescType desiredType, AEDesc *result) {
  if (!result)
    return paramErr;
  *result = AEDesc{typeNull, nullptr};
  const AEDesc *param = findParam(theAppleEvent, theAEKeyword);
  if (!param)
    return errAEDescNotFound;
  // With typeWildCard as the desired type the parameter comes back as stored, which is how to
  // fetch one whose type is not known beforehand.
  return coerce(*param, desiredType, result);
}

OSErr AEPutAttributePtr(AppleEvent *theAppleEvent, AEKeyword theAEKeyword, DescType typeCode,
                        const void *dataPtr, Size dataSize) {
  if (!theAppleEvent || !theAppleEvent->dataHandle || theAppleEvent->descriptorType != typeAppleEvent)
    return errAENotAppleEvent;
  // A new keyword creates an empty slot with a null handle, which disposeStorage skips; an
  // existing one has its old value freed first.
  AEDesc &slot = theAppleEvent->dataHandle->attributes[theAEKeyword];
  disposeStorage(slot);
  slot = dataDesc(typeCode, dataPtr, dataSize);
  return 0;
}

OSErr AEGetAttributePtr(const AppleEvent *theAppleEvent, AEKeyword theAEKeyword,
                        DescType desiredType, DescType *typeCode, void *dataPtr, Size maximumSize,
                        Size *actualSize) {
  // Attributes belong to events alone, so a record is refused here although AEGetParamPtr reads
  // it.
  if (!theAppleEvent || !theAppleEvent->dataHandle || theAppleEvent->descriptorType != typeAppleEvent)
    return errAENotAppleEvent;
  auto it = theAppleEvent->dataHandle->attributes.find(theAEKeyword);
  if (it == theAppleEvent->dataHandle->attributes.end())
    return errAEDescNotFound;
  return copyOut(it->second, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

// --- Test interface ---------------------------------------------------------------------------------------

OSErr StandinSendAppleEvent(AEEventClass eventClass, AEEventID eventID, const FSRef *items,
                            int count) {
  // Runs the handler before returning and passes back its result; the queue is not involved. The
  // event is freed by dispatch.
  AppleEvent event = makeEvent(eventClass, eventID, items, count);
  return dispatch(event);
}

void StandinQueueAppleEvent(AEEventClass eventClass, AEEventID eventID, const FSRef *items,
                            int count) {
  // The queue owns the event until AEProcessAppleEvent takes it or ResetAppleEvents frees it. The
  // file references are copied now, so the caller's array need not outlive this call.
  gQueue.push_back(makeEvent(eventClass, eventID, items, count));
}

int StandinPendingAppleEvents() { return int(gQueue.size()); }
