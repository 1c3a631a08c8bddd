// placeholder: replaced by the module's own code
