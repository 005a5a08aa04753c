// Collections.h - the Collection Manager: tagged, numbered items of data in one object.
//
// A collection holds items named by a tag and an id; each holds a copy of
// its data. Custom controls take their initial values from one
// (carbon/Controls.h: CreateCustomControl).
#pragma once

#include "carbon/MacTypes.h"

typedef struct OpaqueCollection *Collection;
typedef FourCharCode CollectionTag;

inline constexpr OSErr collectionItemNotFoundErr = -5751;

/// A new empty collection, or null when memory runs out.
Collection NewCollection();
void DisposeCollection(Collection c);
/// Adds an item, or replaces the data of the item with that tag and id.
OSErr AddCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32 itemSize,
                        const void *itemData);
/// Copies an item's data into itemData (optional) and its size into
/// *itemSize (in: the buffer's size when itemData is given).
OSErr GetCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32 *itemSize,
                        void *itemData);
SInt32 CountCollectionItems(Collection c);
