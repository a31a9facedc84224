# Our own code builds warning-clean; third-party headers are included as SYSTEM.
function(qv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
endfunction()
