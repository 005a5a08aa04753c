// IOKit.h - the I/O registry: finding the machine's serial services.
#pragma once

#include <cstdint>

typedef int32_t kern_return_t;
typedef uint32_t mach_port_t;

// A registry object (service, registry entry or iterator); null is none.
typedef struct IORegistryObject *io_object_t;
typedef io_object_t io_registry_entry_t;
typedef io_object_t io_service_t;
typedef io_object_t io_iterator_t;

inline constexpr kern_return_t KERN_SUCCESS = 0;
inline constexpr kern_return_t KERN_FAILURE = 5;
inline constexpr kern_return_t KERN_INVALID_ARGUMENT = 4;
inline constexpr mach_port_t MACH_PORT_NULL = 0;
